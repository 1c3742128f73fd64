#pragma once
// The graph markers "Image 1" to "Image 8" draw the pictures of the active workbook. The program
// (and every test binary) installs this once at start-up.

void grinstallworkbookpictures();
