// The account panel below the toolbar: the login form, or the signed-in e-mail with "Exit".
#include <nanogui/layout.h>

#include "bridge/preferences.h"
#include "gallery/lut_gallery.h"
#include "gallery/toolkit/button.h"
#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/label.h"
#include "gallery/toolkit/screen.h"
#include "gallery/toolkit/text_box.h"
#include "gallery/toolkit/widget.h"
#include "gallery/toolkit/window.h"
#include "online/online_api.h"

namespace {

// The last attempt of the "Login" button, for the whole process: the same failing input is not
// sent twice in a row, in any window of any instance.
std::string lastEmailSTR;
std::string lastPasswordSTR;
int isAuth = -5;

constexpr int kErrorFontSize = 21;
constexpr int kRowMargin = 10;

std::string accountCaption(const std::string& email) {
    return "E-mail: " + (email.empty() ? std::string("Guest") : email);
}

nanogui::Widget* formRow(nanogui::Widget* parent, int width) {
    using namespace nanogui;
    Widget* row = new toolkit::Widget(parent);
    row->setFixedWidth(width);
    row->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Fill, kRowMargin, 10));
    return row;
}

}  // namespace

void LutGallery::loginForm() {
    using namespace nanogui;
    api->beginPress();
    if (api->getLastEmail().empty()) {
        const std::vector<std::string> saved = getLoginPassword();
        if (saved.size() == 2 && !saved[0].empty() && !saved[1].empty()) {
            api->login(saved[0].c_str(), saved[1].c_str());
            userLabel->setCaption(accountCaption(api->getLastEmail()));
        }
    }
    window->setFixedSize(screen->size());
    pathBox->setValue(location[0]);
    toolkit::removeChildrenFrom(*window, 1);

    const int width = window->width();
    Widget* outer = new toolkit::Widget(window);
    outer->setLayout(new BoxLayout(Orientation::Horizontal, Alignment::Fill, 10, 10));
    outer->setFixedWidth(width);
    Widget* inner = new toolkit::Widget(outer);
    inner->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Middle, 10, 10));
    inner->setFixedWidth(width);

    if (api->isAuth()) {
        new toolkit::Label(inner, "E-Mail: " + api->getLastEmail(), "sans");
        auto* exit = new toolkit::Button(inner, "Exit");
        exit->setCallback([this] { exitPressed(); });
    } else {
        Widget* emailRow = formRow(inner, width / 3);
        new toolkit::Label(emailRow, "E-Mail: ", "sans");
        auto* emailBox = new toolkit::TextBox(emailRow, "", false);
        emailBox->setEditable(true);
        Widget* passwordRow = formRow(inner, width / 3);
        new toolkit::Label(passwordRow, "Password: ", "sans");
        auto* passwordBox = new toolkit::TextBox(passwordRow, "", true);
        passwordBox->setEditable(true);
        auto* login = new toolkit::Button(inner, "Login");
        login->setFixedWidth(width / 3);
        // The result line is wrapped within the row, so a long text shows whole on a few lines.
        auto* errorLabel = new toolkit::Label(passwordRow, "", "sans", kErrorFontSize);
        errorLabel->setFixedWidth(width / 3 - 2 * kRowMargin);
        login->setCallback([this, emailBox, passwordBox, errorLabel] {
            loginPressed(emailBox, passwordBox, errorLabel);
        });
    }
    screen->performLayout();
}

void LutGallery::loginPressed(nanogui::TextBox* emailBox, nanogui::TextBox* passwordBox, nanogui::Label* errorLabel) {
    try {
        // A box that loses the focus takes over what was typed into it.
        errorLabel->requestFocus();
        errorLabel->setCaption("");
        toolkit::drawall();
        const std::string email = emailBox->value();
        const std::string password = passwordBox->value();
        if (isAuth < 0 && email == lastEmailSTR && password == lastPasswordSTR) {
            errorLabel->setCaption(OnlineAPI::getLoginError(isAuth));
            screen->performLayout();
            toolkit::drawall();
            return;
        }
        lastEmailSTR = email;
        lastPasswordSTR = password;
        api->beginPress();
        isAuth = api->login(email.c_str(), password.c_str());
        errorLabel->setCaption(OnlineAPI::getLoginError(isAuth));
        screen->performLayout();
        toolkit::drawall();
        if (isAuth >= 0) {
            saveLoginPassword(email, password);
            userLabel->setCaption(accountCaption(api->getLastEmail()));
            loginForm();
        }
    } catch (...) {
    }
}

void LutGallery::exitPressed() {
    try {
        api->loginAsGuest();
        saveLoginPassword("", "");
        loginForm();
        userLabel->setCaption("E-mail: Guest");
        toolkit::drawall();
    } catch (...) {
    }
}
