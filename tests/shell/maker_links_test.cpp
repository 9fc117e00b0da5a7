#include "shell/maker_links.h"

#include <gtest/gtest.h>

namespace {

using namespace shell;

const QString maker = QStringLiteral("https://www.example.com");

TEST(Maker_Links, DownloadPageOfEveryType) {
    const char* expected[] = {"VE58138", "VO58150", "VO58118", "VU58475", "VA58207", "DU58113"};
    for (int type = 1; type <= 6; ++type) {
        EXPECT_EQ(download_page_url(maker, type).toString(),
                  QStringLiteral("https://www.example.com/Home/download/download.asp#HD") +
                      QLatin1String(expected[type - 1]))
            << "type " << type;
    }
    // Any other type takes the first type's page.
    EXPECT_EQ(download_page_url(maker, 0).toString(),
              QStringLiteral("https://www.example.com/Home/download/download.asp#HDVE58138"));
}

TEST(Maker_Links, ProductPageAndVersionRequest) {
    EXPECT_EQ(product_page_url(maker, 3)->toString(),
              QStringLiteral("https://www.example.com/HOME/default.asp?frompg=SWSW58118"));
    EXPECT_EQ(product_page_url(maker, 6)->toString(),
              QStringLiteral("https://www.example.com/HOME/default.asp?frompg=SWSW58113"));
    EXPECT_FALSE(product_page_url(maker, 7).has_value());

    EXPECT_EQ(
        version_request_url(maker, 3).toString(),
        QStringLiteral("https://www.example.com/home/download/GetversionSW.asp?nomesw=SW58118"));
    EXPECT_EQ(version_request_url(maker, 0).toString(),
              QStringLiteral("https://www.example.com/home/download/GetversionSW.asp?nomesw="));
    // A setting written with a closing slash gives the same addresses.
    EXPECT_EQ(
        version_request_url(QStringLiteral("http://127.0.0.1:8080/"), 6).toString(),
        QStringLiteral("http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=SW58113"));
}

TEST(Maker_Links, BuiltInAddressIsAWebAddress) {
    const QUrl url(built_in_maker_url());
    EXPECT_TRUE(url.isValid());
    EXPECT_TRUE(url.scheme() == u"http" || url.scheme() == u"https")
        << url.toString().toStdString();
    EXPECT_FALSE(url.host().isEmpty());
}

TEST(Maker_Links, LinkTextCannotAddMarkup) {
    const QUrl target(
        QStringLiteral("https://www.example.com/Home/download/download.asp#HDVO58118"));
    EXPECT_EQ(
        link_html(target, QStringLiteral("New <b>\"Version\"</b> & more")),
        QStringLiteral("<a href=\"https://www.example.com/Home/download/download.asp#HDVO58118\">"
                       "New &lt;b&gt;&quot;Version&quot;&lt;/b&gt; &amp; more</a>"));
    // A caption's doubled ampersand shows as one, escaped; a single one stays single.
    EXPECT_EQ(
        link_html(target, QStringLiteral("Scan && Decode & more &&&&")),
        QStringLiteral("<a href=\"https://www.example.com/Home/download/download.asp#HDVO58118\">"
                       "Scan &amp; Decode &amp; more &amp;&amp;</a>"));
    // A target can never close the attribute either.
    EXPECT_EQ(link_html(QUrl(QStringLiteral("http://h/a\"b")), QStringLiteral("x")),
              QStringLiteral("<a href=\"http://h/a%22b\">x</a>"));
}

} // namespace
