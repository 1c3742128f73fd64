#pragma once
// Writing a whole file at once: made beside the old file and put in its place only when
// complete, so a failed write leaves the old file as it was.

#include <QString>
#include <string_view>

// 0 when written; 1 after one message "Could not write <name>: <reason>".
int savefile(const QString& filename, std::string_view bytes);
