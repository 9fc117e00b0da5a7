#include "about_window.h"

#include "converter_types.h"
#include "maker_links.h"

#include "platform/click_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace shell {
namespace {

constexpr int Client_Width = 406;
constexpr int Client_Height = 148;
constexpr int Picture_Size = 81;

QLabel* fixed_label(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The product picture: a plain panel with the program's name.
QPixmap product_picture(const QFont& font) {
    QPixmap pixmap(Picture_Size, Picture_Size);
    pixmap.fill(QColor(0xe8, 0xee, 0xf4));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x5a, 0x6e, 0x82));
    painter.drawRect(0, 0, Picture_Size - 1, Picture_Size - 1);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Kombra"));
    return pixmap;
}

} // namespace

TFAbout::TFAbout(const Program_State& state, platform::Url_Opener& opener, QString maker_url,
                 QWidget* parent)
    : QDialog(parent), state_(state), opener_(opener), maker_url_(std::move(maker_url)) {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("About..."));

    Image2 = new platform::Click_Label(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(Picture_Size, Picture_Size);
    Image2->setPixmap(product_picture(font()));

    Label1 = fixed_label("Label1", QStringLiteral("Software Kombra "), this);
    Label2 = fixed_label("Label2", QString(), this);
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2->setFont(bold);
    Label6 = fixed_label("Label6", QStringLiteral("Software Code : "), this);
    Label9 = fixed_label("Label9", QString(), this);
    Label3 = fixed_label("Label3", QStringLiteral("Version :"), this);
    Label10 = fixed_label("Label10", QString(), this);
    Label8 = fixed_label("Label8", QStringLiteral("Document Code :"), this);
    Label12 = fixed_label("Label12", QString(), this);
    Label4 = new platform::Click_Label(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setText(maker_url_);
    Label4->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    LbButton1 = new QPushButton(QStringLiteral("OK"), this);
    LbButton1->setObjectName(QStringLiteral("LbButton1"));
    LbButton1->setDefault(true);

    connect(Image2, &platform::Click_Label::clicked, this, &TFAbout::Label4Click);
    connect(Label4, &platform::Click_Label::clicked, this, &TFAbout::Label4Click);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);

    auto* values = new QGridLayout;
    values->setVerticalSpacing(2);
    values->setHorizontalSpacing(6);
    values->addWidget(Label1, 0, 0, 1, 2);
    values->addWidget(Label2, 1, 0, 1, 2);
    values->addWidget(Label6, 2, 0);
    values->addWidget(Label9, 2, 1);
    values->addWidget(Label3, 3, 0);
    values->addWidget(Label10, 3, 1);
    values->addWidget(Label8, 4, 0);
    values->addWidget(Label12, 4, 1);
    values->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addLayout(values, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label4);
    bottom->addStretch();
    bottom->addWidget(LbButton1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(bottom);
    fit_client_size();
}

void TFAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFAbout::FormShow() {
    const int type = state_.Converter_Type;
    if (type >= Converter_Type_Min && type <= Converter_Type_Max) {
        const Converter_Info& info = converter_info(type);
        Label2->setText(QString::fromLatin1(info.SW_Desc));
        Label9->setText(QString::fromLatin1(info.SW_Code));
        Label10->setText(QString::fromLatin1(info.SW_Version));
        Label12->setText(QString::fromLatin1(info.Doc_Code));
    }
    fit_client_size();
}

void TFAbout::fit_client_size() {
    // 406 x 148, and larger where the fonts of the desktop need more room.
    layout()->activate();
    setFixedSize(layout()->sizeHint().expandedTo(QSize(Client_Width, Client_Height)));
}

void TFAbout::Label4Click() {
    if (const auto page = product_page_url(maker_url_, state_.Converter_Type))
        opener_.open_url(*page);
}

} // namespace shell
