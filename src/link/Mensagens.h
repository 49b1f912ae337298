#pragma once
// The message texts the workstation sends, built from fixed-width fields.

#include <QString>
#include <QTime>

// Version of this program: the "TT" logon answer, the update check and the window caption.
inline constexpr QStringView kVersaoPrograma = u"2.7";

// The logon message: magic, terminal number (10, "0"-filled) and the token enciphered under the
// terminal key; 71 characters for any terminal number. The token's frame cipher is salted from `hora`.
QString MensagemLogon(const QString &numeroTerminal, const QString &chaveTerminal, QTime hora = QTime::currentTime());

// Answers of the logon: "TT" (after "ST"), "TV" (after "SU"), and the update request "TF".
QString MensagemTT(const QString &numeroTerminal);
QString MensagemTV(const QString &numeroTerminal);
QString MensagemTF(const QString &numeroTerminal);

// The version query sent for "ATUALIZAR_SISTEMA" and by the hand-started update check.
inline constexpr QStringView kMensagemVersao = u"TV G_V_P";

// The wire message of a request text (command table): a listed command, an SQL text
// ("RETAGUARDA"), anything else ("EXECUTA"), or the version query.
QString MensagemComando(const QString &numeroTerminal, const QString &pedido);
