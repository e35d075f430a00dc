#pragma once

#include <QByteArray>
#include <QString>

class TrafficFlight;

// The two reports of a flight: its runs to come and its runs logged by Quillstone DJ.
// Lines end with CR, the last one without.
namespace TrafficModule {

// The runs to come by date, under the flight's summary. Sorts FutureFlightTimes first.
QString PreflightReportText(TrafficFlight& flight);

// The runs of the flight's log text by date, under the summary with the log's run count.
// Invalid UTF-8 shows as replacement characters; a line whose date is no YYYY-MM-DD date
// is passed over, and the lines passed over are logged once with the log's path.
QString FlightReportText(const TrafficFlight& flight, const QByteArray& logBytes);

// The flight's log as it stands: empty when it is missing, is no regular file or cannot
// be read (logged). Makes the log folders.
QByteArray ReadFlightLog(const QString& serial);

}  // namespace TrafficModule
