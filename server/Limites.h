#pragma once
// The server's limits, each a named constant (the README lists them). ConfiguracaoServidor starts
// from these values; tests lower some of them to reach the limit quickly.

#include <QtGlobal>

namespace Limites {

// Connections.
inline constexpr int kSessoes = 4000;             // sessions at once, in total
inline constexpr int kSessoesPorOrigem = 500;     // sessions at once from one address
inline constexpr int kDescritoresReservados = 64; // descriptors never given to sessions
inline constexpr int kPausaAceiteMs = 250;        // accepting pauses this long after a failed accept

// Time.
inline constexpr int kPrazoLogonMs = 30'000;       // from connecting to a verified logon message
inline constexpr int kPrazoOciosoMs = 15 * 60'000; // between two messages of a logged-on session
inline constexpr int kPrazoQuadroMs = 60'000;      // from the first to the last byte of one frame
inline constexpr int kPrazoEscritaMs = 60'000;     // a reply that the client stops reading
inline constexpr int kPrazoInstrucaoMs = 30'000;   // one client SQL statement (then cancelled)

// Size.
inline constexpr qsizetype kMaiorQuadro = 16 * 1024;    // one client frame, in bytes
inline constexpr qsizetype kMaiorResposta = 64 << 20;   // reply text of one request, in bytes
inline constexpr qsizetype kSaidaPendente = 256 * 1024; // unsent reply bytes above which input waits
inline constexpr int kLinhasConsulta = 50'000;          // rows of one query reply
inline constexpr qint64 kMaiorPrograma = 64 << 20;      // program file sent by ARQUIVO, in bytes

// Work.
inline constexpr int kTrabalhadores = 2;      // threads that own the sockets, an event loop each
inline constexpr int kExecutoresServidor = 4; // threads, one connection each, for the server's own statements
inline constexpr int kExecutoresConsulta = 8; // threads, one connection each, for client SQL
inline constexpr int kConsultasPorOrigem = 4; // client statements in flight from one address

} // namespace Limites
