#pragma once
// The SQL texts of the logon completion, built by plain concatenation as the server expects them
// (codes inserted as they are, without quotes).

#include <QString>

QString ConsultaLinks(const QString &numeroTerminal);
QString ConsultaUsuario(const QString &numeroTerminal, const QString &usuario, const QString &senha);
QString ConsultaTipoTerminal(const QString &numeroTerminal);
QString ConsultaFirmaA(const QString &codFirma);
QString ConsultaFirmaB(const QString &codFirma);
QString ConsultaEntidade(const QString &codEntidade);
QString ConsultaCredenciadoA(const QString &codFirma, const QString &codComercio);
QString ConsultaCredenciadoB(const QString &codFirma, const QString &codComercio);
QString ConsultaBancos();
QString ConsultaProcessamentos(const QString &codFirma);
QString ConsultaContratacoes();
