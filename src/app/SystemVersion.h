#pragma once

#include <QString>

// The "SystemVersion" setting: the macOS version the station's settings were made for,
// which chooses the road of the music library. Read ahead of the other preferences, the
// same way by the start-up of the window and by every run without one.
namespace app {

// The minor number of a "10.N" version text; -1 when the text is not one.
int MinorVersionOf(const QString& version);

// The "SystemVersion" value of the preferences file of the data folder `folder`, read
// ahead of the full read; "10.14" when it is missing, unreadable or malformed (logged).
// A "MakerWebSite" line there is taken into Module1::MakerWebSite as well.
QString PreReadSystemVersion(const QString& folder);

// Takes the setting of the data folder `folder` into Module1 (the version, its minor
// number, the real system's name) and with it the music library's road: the framework
// from 10.15 on. ForceiTunes, read later with the preferences, can still turn it off.
void ReadSystemVersion(const QString& folder);

// On a version this application is not made for (10.16 on), prints and logs why it ends
// and says true; false on a supported one.
bool RefuseUnsupportedSystem();

}  // namespace app
