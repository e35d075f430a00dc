#include "ui/script/ListBoxScript.h"

ListBoxScript::ListBoxScript(QWidget* parent) : ui::Listbox(parent) {}
