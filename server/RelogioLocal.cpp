#include "RelogioLocal.h"

#include <QDateTime>

#include <limits>

namespace {
constexpr qint64 kMsPorDia = 24 * 3600 * 1000;
} // namespace

qint64 AgoraLocalMs()
{
    thread_local qint64 segundoDoDeslocamento = std::numeric_limits<qint64>::min();
    thread_local qint64 deslocamentoMs = 0;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    // Offsets change at whole seconds: the one found at the start of a second holds for all of it.
    if (const qint64 segundo = agora / 1000; segundo != segundoDoDeslocamento) {
        deslocamentoMs = qint64(QDateTime::fromMSecsSinceEpoch(agora).offsetFromUtc()) * 1000;
        segundoDoDeslocamento = segundo;
    }
    return agora + deslocamentoMs;
}

QTime HoraLocal()
{
    const qint64 ms = AgoraLocalMs() % kMsPorDia;
    return QTime::fromMSecsSinceStartOfDay(int(ms < 0 ? ms + kMsPorDia : ms));
}
