#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Finding flights by their account for the flights list.
namespace TrafficModule {

// The flights-list rows of the store's flights whose account contains the text, letter
// case ignored, in store order; every flight for an empty text.
std::vector<QStringList> SearchFlightRows(const QString& text);

}  // namespace TrafficModule
