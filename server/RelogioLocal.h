#pragma once
// The local wall-clock time, read by many threads at once (the salt of every reply frame, the
// timestamp of every log line). Qt's and the C library's local time take the time zone's
// process-wide lock at each call; here each thread asks for the zone's offset once a second and
// adds it to the system clock.

#include <QTime>

// Milliseconds since 1970-01-01 00:00, local time.
qint64 AgoraLocalMs();
// The local time of day.
QTime HoraLocal();
