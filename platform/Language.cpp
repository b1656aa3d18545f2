/*
 * Installs Qt's German translation, parented to the application so it lives as long as the
 * program.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

void installGermanQtTexts()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Without that file the translator is deleted and nothing is installed.
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace platform
