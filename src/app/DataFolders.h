#pragma once

namespace app {

// Makes the folders that voice inserts, up-next announcements and the HTML week table
// write into under Music/<KVFolder>, and writes the week table's style sheet
// "Web/kvsc.css" when it is missing. Nothing that exists is changed, so a style sheet the
// user edited stays. A folder or file that cannot be made is logged and the rest are
// still made; false then.
bool InitializeQuillstoneFolders();

}  // namespace app
