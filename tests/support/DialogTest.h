#pragma once
// Pieces shared by the dialog tests: widgets by object name, numbers in the current locale, and the
// point and comma locales every dialog test runs under.

#include <QLocale>
#include <QString>
#include <QtTest>

namespace velmora::test {

template <typename W>
W* Child(QObject* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no widget %s", name);
    return w;
}

// "12.500" as the current locale writes it.
inline QString LocaleNum(const char* pointText) {
    QString s = QString::fromLatin1(pointText);
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Call from initTestCase_data() and init() respectively.
inline void AddLocaleRows() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("point") << QStringLiteral("en_US");
    QTest::newRow("comma") << QStringLiteral("de_DE");
}
inline void UseRowLocale() {
    QFETCH_GLOBAL(QString, locale);
    QLocale::setDefault(QLocale(locale));
}

}  // namespace velmora::test
