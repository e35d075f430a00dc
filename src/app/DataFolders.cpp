/*
 * Creates a fixed folder tree under the data folder and puts one CSS file into it. Parents come
 * before children, because makeFolder makes a single level and a child is tried only when its
 * parent is there. Failures are logged where they happen and folded into one bool, so a failed
 * branch does not stop its siblings; only a missing data folder ends the run at once.
 */
#include "app/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "log/Logging.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/SafeFile.h"

namespace app {

namespace {

// The week table's style sheet: rule heads indented by three blanks, declarations by a
// tab, every line ended by CR.
const QStringList kStyleSheetLines = {
    "   table.kvsc-table{",
    "\twidth: 100%;",
    "\tborder-spacing: 0px;",
    "\tfont-size: 10pt;",
    "   }",
    "",
    "   tr.kvsc-header{",
    "\tfont-weight: normal;\tcolor: #000000;",
    "\tbackground-color: #CCCCCC;",
    "   }",
    "",
    "   tr.kvsc-row{",
    "\tbackground-color: #FFFFFF;",
    "\tfont-weight: normal;\tcolor: #333333;",
    "   }",
    "",
    "   td.kvsc-header{",
    "\tpadding-left: 5px;",
    "\tpadding-right: 5px;",
    "\tpadding-top: 5px;",
    "\tpadding-bottom: 5px;\t",
    "   }",
    "",
    "   td.kvsc-time{",
    "\tpadding-left: 5px;",
    "\tpadding-right: 5px;",
    "\tpadding-top: 5px;",
    "\tpadding-bottom: 5px;",
    "\tbackground-color: #CCCCCC;",
    "\twidth: 5em;",
    "   }",
    "",
    "",
    "   td.kvsc-program{",
    "\tpadding-left: 5px;",
    "\tpadding-right: 3px;",
    "\tpadding-top: 3px;",
    "\tpadding-bottom: 3px;\t",
    "   }",
    "",
    "   td.kvsc-cell{",
    "\tpadding-left: 5px;",
    "\tpadding-right: 3px;",
    "\tpadding-top: 3px;",
    "\tpadding-bottom: 3px;\t",
    "\t",
    "   }",
};

// The sheet's text, written as one line followed by one line end.
QByteArray styleSheet() {
  QByteArray text;
  for (const QString& line : kStyleSheetLines) text += line.toUtf8() + '\r';
  // The last rule line already ends in CR, so the text closes with "}" and two CRs.
  return text + '\r';
}

bool makeFolder(const QString& path) {
  // The isDir test comes first because mkdir returns false for a folder that already exists. A
  // plain file at the path fails both and is logged.
  if (QFileInfo(path).isDir() || QDir().mkdir(path)) return true;
  Logging::LogError(QStringLiteral("Could not create the folder ") + path);
  return false;
}

bool writeStyleSheetWhenMissing(const QString& web) {
  const QString path = web + QStringLiteral("/kvsc.css");
  // exists() follows links and is false for a dangling one, so isSymLink() is asked as well: a
  // link whose target is gone counts as present and is left alone.
  if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) return true;
  QString error;
  if (store::writeFileSafely(path, styleSheet(), &error)) return true;
  Logging::LogError(QStringLiteral("Could not write the style sheet ") + path +
                    QStringLiteral(": ") + error);
  return false;
}

}  // namespace

bool InitializeQuillstoneFolders() {
  const QString data = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  if (!platform::Folders::ensure(data)) {
    Logging::LogError(QStringLiteral("Could not create the folder ") + data);
    return false;
  }
  bool all = true;
  const QString upNext = data + QStringLiteral("/Up Next");
  if (makeFolder(upNext))
    all = makeFolder(upNext + QStringLiteral("/Programs")) && all;
  else
    all = false;

  const QString web = data + QStringLiteral("/Web");
  if (makeFolder(web))
    all = writeStyleSheetWhenMissing(web) && all;
  else
    all = false;

  // The call stands before "&& all", so it runs even after an earlier failure; the other way
  // round, the first false would skip the remaining folders.
  for (const char* name : {"Outros", "Intros", "Combos", "Combo Connectors", "Time Announce"})
    all = makeFolder(data + u'/' + QLatin1String(name)) && all;
  return all;
}

}  // namespace app
