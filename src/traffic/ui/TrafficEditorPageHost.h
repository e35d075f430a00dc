#pragma once

class QWidget;

// What the Traffic page asks of the window that holds it: the window sheets and dialogs
// are modal to, and the window's properties TrafficInterfaceIsChanging (set while code
// fills the flight editor, so its handlers write nothing back) and opening (set while
// start-up finishes). The main window implements it; a page built on its own gets a
// stand-in with flags of its own.
class TrafficEditorPageHost {
 public:
  virtual ~TrafficEditorPageHost() = default;

  virtual QWidget* hostWindow() = 0;
  virtual bool& trafficInterfaceIsChanging() = 0;
  virtual bool& windowOpening() = 0;
};
