/*
 * Builds the SQL texts that the logon completion sends, each by joining fixed fragments with the
 * caller's codes exactly as given. The shared firm filter and the credenciado template keep the
 * variants aligned: ConsultaFirmaA and ConsultaFirmaB differ only in their column lists, as do
 * ConsultaCredenciadoA and ConsultaCredenciadoB. No function checks its arguments, so an empty
 * code gives text such as "AF.C_FIRMAP= AND".
 */
#include "ConsultasLogon.h"

namespace {

// Appended right after the caller's code, so it must start with a space. It joins the firm to the
// link table and keeps only firms that are not blocked, not deleted and conveniada, using
// unqualified column names.
const QString kFiltroFirma = QStringLiteral(" AND F.CONTROLE=AF.C_FIRMA AND BLOQUEADO='F' AND ")
                             + QStringLiteral("EXCLUIDO='F' AND CONVENIADA='T'  ");

// Shared body of both credenciado queries: `colunas` goes after SELECT, `codFirma` is used twice
// and `codComercio` once. For codFirma "12" and codComercio "34" the WHERE clause begins
// "AF.C_FIRMA=12 AND AF.C_COMERCIO=34 AND F.CONTROLE=12".
QString consultaCredenciado(const QString &colunas, const QString &codFirma, const QString &codComercio)
{
    return QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM COMERCIO C, F_A_COMERCIO AF,FIRMA F Where AF.C_FIRMA=")
           + codFirma + QStringLiteral(" AND AF.C_COMERCIO=") + codComercio + QStringLiteral(" AND F.CONTROLE=") + codFirma
           + QStringLiteral(" AND C.CONTROLE=AF.C_COMERCIO AND C.BLOQUEADO='F' AND ") + QStringLiteral("C.EXCLUIDO='F'  ");
}

} // namespace

// The general list of non-suspended links counts only when the terminal has no row of its own in
// links_terminal. UNION then adds the terminal's own non-suspended links. The terminal number
// appears twice, both times unquoted.
QString ConsultaLinks(const QString &numeroTerminal)
{
    return QStringLiteral("SELECT prioridade,IP  from links WHERE SUSPENSO='F'  AND  NOT EXISTS (select * FROM links_terminal WHERE C_TERMINAL=")
           + numeroTerminal + QStringLiteral(") ") + QStringLiteral(" UNION ")
           + QStringLiteral(" SELECT PRIORIDADE,IP FROM links_terminal WHERE SUSPENSO='F' AND ")
           + QStringLiteral(" C_TERMINAL=") + numeroTerminal;
}

// Unlike the code-based queries, terminal, login and password are placed inside single quotes, and
// FIRST(1) limits the result to one row of V_USUARIO.
QString ConsultaUsuario(const QString &numeroTerminal, const QString &usuario, const QString &senha)
{
    return QStringLiteral("SELECT FIRST(1) * From V_USUARIO Where TERMINAL='") + numeroTerminal
           + QStringLiteral("' AND LOGIN='") + usuario + QStringLiteral("' and SENHA='") + senha + QStringLiteral("' ");
}

// The terminal number is quoted here. The TIPO column of the result decides which of the firm,
// entity or credenciado queries the logon completion runs next.
QString ConsultaTipoTerminal(const QString &numeroTerminal)
{
    return QStringLiteral("SELECT TIPO,C_CF FROM TERMINAL Where CONTROLE='") + numeroTerminal + QStringLiteral("' ");
}

// Used for terminals of type SM; the firm is reached through A_F_FIRMA by C_FIRMAP.
QString ConsultaFirmaA(const QString &codFirma)
{
    return QStringLiteral("SELECT F.CONTROLE, CNPJ,RAZAO,FANTASIA,I_FUNDO,F.MSG1,F.MSG2,I_LOGO,I_cartao, F.codigo, "
                          "F.FIRMA_PRESENTE, F.TITULO_RELATORIO FROM FIRMA F, A_F_FIRMA AF Where AF.C_FIRMAP=")
           + codFirma + kFiltroFirma;
}

// Used for terminals of type F; it adds address, layout, entity and billing columns to the A
// variant.
QString ConsultaFirmaB(const QString &codFirma)
{
    return QStringLiteral("SELECT F.CONTROLE,  CNPJ,RAZAO,ENDERECO,NUMERO,C_LAYOUT, F.FIRMA_PRESENTE,BAIRRO,CEP,CIDADE,UF,"
                          "FANTASIA,I_FUNDO,F.MSG1,F.MSG2, f.codigo, I_LOGO,C_ENTIDADE, TIPO_CARREGAMENTO_CESTA,   "
                          "UNIFICAR_BOLETO FROM FIRMA F, A_F_FIRMA AF Where AF.C_FIRMAP=")
           + codFirma + kFiltroFirma;
}

// Selects the entity by its CONTROLE, with the firm filter's blocked, deleted and conveniada
// conditions written out inline.
QString ConsultaEntidade(const QString &codEntidade)
{
    return QStringLiteral("SELECT CONTROLE,CNPJ,RAZAO,FANTASIA,I_FUNDO,I_LOGO,I_cartao FROM ENTIDADE E Where CONTROLE=")
           + codEntidade + QStringLiteral(" AND BLOQUEADO='F' AND ") + QStringLiteral("EXCLUIDO='F' AND CONVENIADA='T'  ");
}

// Takes FANTASIA and FIRMA_PRESENTE from the firm rather than from the merchant.
QString ConsultaCredenciadoA(const QString &codFirma, const QString &codComercio)
{
    return consultaCredenciado(QStringLiteral("C.CONTROLE,C.CNPJ,C.RAZAO,f.FANTASIA, F.FIRMA_PRESENTE, C.ENDERECO,C.NUMERO,"
                                              "C.CIDADE,C.BAIRRO,C.UF,C.FONE,F.MSG1,F.MSG2,F.I_LOGO,F.I_FUNDO"),
                               codFirma, codComercio);
}

// Same query with the merchant's own FANTASIA and without FIRMA_PRESENTE.
QString ConsultaCredenciadoB(const QString &codFirma, const QString &codComercio)
{
    return consultaCredenciado(QStringLiteral("C.CONTROLE,C.CNPJ,C.RAZAO,C.FANTASIA,C.ENDERECO,C.NUMERO,C.CIDADE,C.BAIRRO,"
                                              "C.UF,C.FONE,F.MSG1,F.MSG2,F.I_LOGO,F.I_FUNDO"),
                               codFirma, codComercio);
}

QString ConsultaBancos()
{
    return QStringLiteral("SELECT CONTROLE,NOME FROM BANCO Where EXCLUIDO = 'F' ");
}

// The row with CONTROLE 0 passes the OR for every A_F_FIRMA row it is joined with, so DISTINCT
// collapses those repeats into one.
QString ConsultaProcessamentos(const QString &codFirma)
{
    return QStringLiteral("SELECT distinct(P.CONTROLE),P.DESCRICAO,P.C_FIRMA,P.INFORMACAO FROM PROCESSAMENTO P, A_F_FIRMA F "
                          "Where P.CONTROLE=0 OR (P.EXCLUIDO = 'F' AND F.C_FIRMAP=")
           + codFirma + QStringLiteral(" AND F.C_FIRMA=P.C_FIRMA)");
}

QString ConsultaContratacoes()
{
    return QStringLiteral("SELECT CONTROLE,DESCRICAO FROM CONTRATACAO Where EXCLUIDO = 'F' ");
}
