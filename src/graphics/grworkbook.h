#pragma once
// The graph markers "Image 1" to "Image 8" draw the pictures of the active workbook: on the UI
// thread its set as it stands, in a task the set it had when the task started
// (workbench/symbolpictures.h). The program (and every test binary) installs this once at start-up.

void grinstallworkbookpictures();
