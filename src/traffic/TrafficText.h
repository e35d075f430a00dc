#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

// Text forms shared by the traffic model: numbers as the flights list writes them, and
// the date texts of the flights list and the flight editor.
namespace TrafficModule {

// Digits grouped by thousands with "," whatever the locale, padded with zeros to at
// least minDigits digits: GroupedDigits(3786048000, 10) is "3,786,048,000".
QString GroupedDigits(qint64 value, int minDigits = 1);

// `value` as `width` decimal digits, zeros in front, written at `out`.
void PutDigits(QChar* out, int value, int width);

// A flights-list date cell: "2025-03-03 06:30:00 (Mon)"; empty when there is no date.
QString ListDateText(const std::optional<double>& moment);

// The caption of the editor's start and stop buttons: the day in the system's long
// date format, or "None".
QString DateCaption(const std::optional<double>& moment);

// Reads a date button's caption back; nullopt for "None" or any text that is no date.
std::optional<QDate> ParseDateCaption(const QString& caption);

}  // namespace TrafficModule
