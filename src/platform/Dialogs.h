#pragma once

#include <QString>

namespace platform {

// The modal message dialogs, shown by the window, which implements this and
// registers itself at start-up. Core code reaches them through Module1::Alert and
// Module1::AutomationQuestion.
class Dialogs {
 public:
  static constexpr const char* kOkCaption = "OK";
  static constexpr const char* kCancelCaption = "Cancel";
  // The doubled ampersand shows as one "&" on a button.
  static constexpr const char* kAutomationCaption = "Open Security && Privacy";

  virtual ~Dialogs() = default;

  // One message with its only button "OK"; the explanation (smaller text) only when
  // not empty. `icon` is 0 or 1 as the callers pass it.
  virtual void alert(const QString& message, const QString& explanation, int icon) = 0;

  // The same dialog with "Cancel" and the action button kAutomationCaption; true when
  // the action button was pressed.
  virtual bool automationQuestion(const QString& message, const QString& explanation, int icon) = 0;

  // An open-file dialog for choosing an application: it starts in the applications
  // folder and admits desktop entries ("*.desktop"). The path of the chosen entry, empty
  // when the user cancelled. Dialogs without a chooser answer as a cancel.
  virtual QString chooseApplication(const QString& title, const QString& prompt,
                                    const QString& buttonCaption);
};

// Registers the dialogs (nullptr removes them). The caller keeps ownership.
void registerDialogs(Dialogs* dialogs);
// The registered dialogs, or nullptr.
Dialogs* registeredDialogs();

}  // namespace platform
