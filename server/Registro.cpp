/*
 * Writes each event as one line on standard error, stamped with local time to the millisecond; a
 * mutex keeps lines whole, and the stamp's date-and-seconds part is formatted only when the second
 * changes.
 */
#include "Registro.h"

#include "RelogioLocal.h"

#include <QDateTime>
#include <QMutex>

#include <atomic>
#include <cstdio>

namespace {
QMutex g_saida;
std::atomic_bool g_silencio = false;
// "yyyy-MM-dd HH:mm:ss." of the second of the last line (under g_saida).
qint64 g_segundo = -1;
QByteArray g_inicioCarimbo;
} // namespace

void RegistraEvento(const QString &texto)
{
    if (g_silencio)
        return;
    const QByteArray evento = texto.toUtf8();
    const QMutexLocker trava(&g_saida);
    const qint64 agora = AgoraLocalMs();
    if (agora / 1000 != g_segundo) {
        g_segundo = agora / 1000;
        // AgoraLocalMs already includes the zone offset, so formatting it as UTC keeps the offset
        // from being added twice.
        g_inicioCarimbo = QDateTime::fromMSecsSinceEpoch(g_segundo * 1000, Qt::UTC).toString(u"yyyy-MM-dd HH:mm:ss.").toUtf8();
    }
    const QByteArray linha = g_inicioCarimbo + QByteArray::number(agora % 1000).rightJustified(3, '0') + ' ' + evento + '\n';
    std::fwrite(linha.constData(), 1, size_t(linha.size()), stderr);
    std::fflush(stderr);
}

void SilenciaRegistro(bool silencio) { g_silencio = silencio; }
