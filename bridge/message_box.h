// Message boxes: the one way the system tells the user about errors and notices.
#pragma once

#include <string>

#include "platform/alert.h"

enum class BoxStyle : int { Info = 0, Warning = 1, Critical = 2, Question = 3 };
enum class BoxButtons : int { OK = 0, OKCancel = 1, YesNo = 2 };
enum class BoxSelection : int { OK = 0, Cancel = 1, Yes = 2, No = 3, None = 4 };

// A critical box with one "OK" button; returns when the user has closed it. Title first.
void showMessage(std::string title, std::string text);

// Message first, title second (the headline is the title, the body the message).
BoxSelection showBox(const char* message, const char* title, BoxStyle style);
BoxSelection showBox(const char* message, const char* title, BoxStyle style, BoxButtons buttons);

// The tables behind showBox.
int getAlertStyle(BoxStyle style);
void setButtons(platform::Alert& alert, BoxButtons buttons);
BoxSelection getSelection(int response, BoxButtons buttons);
