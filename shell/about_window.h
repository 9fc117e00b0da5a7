#pragma once

#include "platform/url_opener.h"
#include "shell/program_state.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class Click_Label;
}

namespace shell {

// "About...": the converter type's product data and a link to its product page. Its
// texts are fixed English; it takes none from the language table.
class TFAbout final : public QDialog {
    Q_OBJECT
public:
    // `maker_url` is the maker's web address, shown and used for the product page.
    TFAbout(const Program_State& state, platform::Url_Opener& opener, QString maker_url,
            QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void fit_client_size();
    void Label4Click();

    const Program_State& state_;
    platform::Url_Opener& opener_;
    const QString maker_url_;

    platform::Click_Label* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label12 = nullptr;
    platform::Click_Label* Label4 = nullptr;
    QPushButton* LbButton1 = nullptr;
};

} // namespace shell
