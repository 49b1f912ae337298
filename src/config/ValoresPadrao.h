#pragma once
// The fixed one-character values that every installation writes where the user sets nothing.

#include <QString>

// The terminal programs' password (SENHA of every terminal text).
inline const QString SenhaPadrao = QStringLiteral("0");
// The sales terminal's login password (SENHAL, with LOGIN "1").
inline const QString SenhaLoginPadrao = QStringLiteral("1");
// The card-integration module's password (SENHA of the module's file).
inline const QString SenhaPadraoModulo = QStringLiteral("0");

// Truth values as the configuration files write them.
inline QString TextoVerdade(bool valor)
{
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}
