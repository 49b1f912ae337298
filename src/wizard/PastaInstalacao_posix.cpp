/*
 * Root is the home folder followed by a slash, and the separator is a slash.
 */
#include "PastaInstalacao.h"

#include <QDir>

FormaPasta FormaPasta::doSistema()
{
    return {QDir::homePath() + QLatin1Char('/'), QLatin1Char('/')};
}
