/*
 * Answers, with 0, each inform window among the widget manager's direct children that has no
 * result yet, and keeps its text.
 */
#include "support/InformAnswers.h"

#include "app/TolmAppBase.h"
#include "widgets/WidgetManager.h"
#include "windows/InformWindow.h"

void AnswerInform(std::vector<std::string>& informed)
{
    for (Tolm::Widget* widget : Tolm::gTolmApp->widgetManager->GetChildren()) {
        if (auto* inform = dynamic_cast<InformWindow*>(widget); inform && inform->result == inform->kNoResult) {
            informed.push_back(inform->text);
            inform->result = 0;
        }
    }
}
