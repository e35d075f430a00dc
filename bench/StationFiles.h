#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <random>

// Files of a generated station that the benchmarks of a whole run write.
namespace bench {

// Writes a file, making its folder; false when it could not be written whole.
bool writeFile(const QString& path, const QByteArray& content);

// One script line as the editor writes it: command, minimum, maximum and playlist in
// their fields, the rest empty.
QString scriptLine(const QString& command, const QString& minimum, const QString& maximum,
                   const QString& playlist);

// The fields of a generated program file that the benchmarks vary; the rest are the
// editor's defaults.
struct ProgramText {
  QStringList startSlots;
  QStringList masks;  // one per start slot
  int lengthMins = 60;
  QString preferenceSet = QStringLiteral("Default");
  QString voice = QStringLiteral("Default");
  QString notes;  // as stored, line breaks as "<cr>"
  // The first and last day: "Always" and "Never", or a date and its minutes after
  // midnight ("2026-11-01" TAB "0").
  QString startDate = QStringLiteral("Always");
  QString stopDate = QStringLiteral("Never");
  QString preScript;
  QStringList script;
};

// The text of a program definition file with these fields, as the editor writes it.
QByteArray programFileText(const ProgramText& program);

// Program files "NNN - <name>" in data/Schedule: each with 1 to 48 start entries whose day
// masks are drawn from masks, a length of 30 to 120 minutes and the given script. The name
// is "%1"-formatted with the program's number.
void writePrograms(const QString& data, int count, const QStringList& masks,
                   const QStringList& script, const QString& name, std::mt19937& random);

}  // namespace bench
