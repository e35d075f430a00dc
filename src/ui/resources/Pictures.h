#pragma once

#include <QPixmap>
#include <QString>

// The application's icons and button images, one accessor per picture. An accessor loads
// its picture on first use and keeps it for the rest of the run; a picture that did not
// load is asked for again at the next call. A null pixmap means "no picture".
namespace Pictures {

QPixmap Weekviewicon();
QPixmap Trafficicon();
QPixmap trackPropicon();
QPixmap Trackprepicon();
QPixmap Schedulericon();
QPixmap Logicon();
QPixmap checked();
QPixmap unchecked();
QPixmap quillstones128();
QPixmap cautionicon1();
QPixmap disclosure();
QPixmap disclosureblk();
QPixmap leftarrow();
QPixmap rightarrow();
QPixmap cautionicon();
QPixmap return_icon();
QPixmap Tasksicon();
QPixmap Silenceicon();
QPixmap silgradient();
QPixmap Health();
QPixmap voiceworkicon();
QPixmap playbtn();
QPixmap pausebtn();
QPixmap cuebtn();
QPixmap cuedisbtn();
QPixmap playdisbtn();
QPixmap forward5disbtn();
QPixmap back5disbtn();
QPixmap forward5btn();
QPixmap back5btn();
QPixmap podcasticon();
QPixmap refresh_icon();
QPixmap podcastdownload();
QPixmap podcastdownloadinverted();

// The loader: the picture of that name among the resources, tried as given and then with
// ".svg"; SVG and the usual bitmap formats. Null when there is none.
QPixmap Load(const QString& name);

// Where the loader looks, ":/pictures" (the built-in images) unless set; tests point it
// at a folder of their own. An empty folder restores the built-in one.
void SetFolder(const QString& folder);
// Empties every accessor's slot, as at the start of a run (tests).
void ResetCache();

}  // namespace Pictures
