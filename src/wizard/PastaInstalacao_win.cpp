/*
 * Root is the top folder of drive C, and the separator is a backslash.
 */
#include "PastaInstalacao.h"

FormaPasta FormaPasta::doSistema()
{
    return {QStringLiteral("C:\\"), QLatin1Char('\\')};
}
