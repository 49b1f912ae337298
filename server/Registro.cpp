#include "Registro.h"

#include <QDateTime>
#include <QMutex>

#include <atomic>
#include <cstdio>

namespace {
QMutex g_saida;
std::atomic_bool g_silencio = false;
} // namespace

void RegistraEvento(const QString &texto)
{
    if (g_silencio)
        return;
    const QByteArray linha =
        (QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz ") + texto + u'\n').toUtf8();
    const QMutexLocker trava(&g_saida);
    std::fwrite(linha.constData(), 1, size_t(linha.size()), stderr);
    std::fflush(stderr);
}

void SilenciaRegistro(bool silencio) { g_silencio = silencio; }
