/*
 * Loads Qt's qtbase catalogue for Brazilian Portuguese (tried as qtbase_pt_BR, then qtbase_pt)
 * from Qt's translations folder and installs it for the whole application.
 */
#include "Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void CarregaTraducoesQt()
{
    // Parented to the application so it outlives this call; a failed load deletes it unused.
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducao);
    else
        delete traducao;
}
