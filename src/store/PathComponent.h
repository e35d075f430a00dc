#pragma once

#include <QString>

// Turns a name (program, account, task, script, channel…) into one file-name component
// that stays inside its folder: "/" becomes `slash`, NUL and control characters are
// dropped, "." and ".." are refused (empty result), and the UTF-8 form is cut to 255
// bytes without splitting a character. Code that looks a file up uses the same function.
QString PathComponent(const QString& name, QChar slash = QChar('-'));
