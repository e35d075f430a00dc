#include "ui/programs/ProgramsPage.h"

ProgramsPage::ProgramsPage(QWidget* page) : QObject(page), page_(page) {}

void ProgramsPage::AssembleProgramList() {}

void ProgramsPage::AssembleAProgram(int) {}
