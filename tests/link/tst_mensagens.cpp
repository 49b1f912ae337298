// The message texts the workstation sends: logon, logon answers and the command table.

#include "Cifra.h"
#include "ConsultasLogon.h"
#include "Mensagens.h"
#include "PaginaCodigo.h"

#include <QTest>

class TesteMensagens : public QObject
{
    Q_OBJECT
private slots:
    // The logon is always 71 characters. A 23-character fixed prefix ends with the terminal number
    // zero-padded to ten digits. After it come a 3-character salt and the ciphered token.
    void logonTem71BytesETokenCifrado()
    {
        const QString logon = MensagemLogon(QStringLiteral("4890"), QStringLiteral("KTRWMZ"), QTime(12, 34, 56));
        QCOMPARE(logon.size(), 71);
        QCOMPARE(logon.left(23), QStringLiteral("ZUZU0010slimt0000004890"));
        QCOMPARE(logon.mid(23, 3), QStringLiteral("259")); // the token's salt at 12:34:56
        // The decoded input starts at the salt, so the salt is part of the cipher text. Para8Bits
        // turns the text into bytes first. The token is "TERMINAL" followed by the terminal number
        // right-justified in eleven characters.
        const QByteArray token = DecifraQuadro(QStringLiteral("KTRWMZ"), Para8Bits(logon.mid(23)));
        QCOMPARE(token, QByteArray("TERMINAL       4890"));
    }

    // A 12-digit terminal is cut at different widths: to its first ten digits in the visible
    // field, and to its first eleven inside the token ("12345678901").
    void logonCortaNumeroLongo()
    {
        const QString logon = MensagemLogon(QStringLiteral("123456789012"), QStringLiteral("KTRWMZ"));
        QCOMPARE(logon.size(), 71);
        QCOMPARE(logon.mid(13, 10), QStringLiteral("1234567890"));
        QCOMPARE(DecifraQuadro(QStringLiteral("KTRWMZ"), Para8Bits(logon.mid(23))), QByteArray("TERMINAL12345678901"));
    }

    void doisLogonsDiferem()
    {
        const QString a = MensagemLogon(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        QString b;
        // Without a fixed time, two calls close together can produce the same message. Retrying up
        // to eight times while b equals a keeps a repeated salt from failing the test.
        for (int i = 0; i < 8 && (b.isEmpty() || b == a); ++i)
            b = MensagemLogon(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        QVERIFY(a != b);
        // A differing message must still decode to the same token.
        QCOMPARE(DecifraQuadro(QStringLiteral("KTRWMZ"), Para8Bits(b.mid(23))), QByteArray("TERMINAL       4890"));
    }

    void respostasDoLogon()
    {
        // Each answer has a two-letter code, the terminal right-justified in eleven characters and
        // the trailer "G_V_P". TT also carries a padded version field between them.
        QCOMPARE(MensagemTT(QStringLiteral("4890")), QStringLiteral("TT       4890        " "       2.7" "G_V_P"));
        QCOMPARE(MensagemTV(QStringLiteral("4890")), QStringLiteral("TV       4890G_V_P"));
        QCOMPARE(MensagemTF(QStringLiteral("4890")), QStringLiteral("TF       4890G_V_P"));
    }

    void tabelaDeComandos_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("mensagem");
        // Every command message starts with "TC" and the terminal right-justified in eleven
        // characters. It ends with " G_V_P".
        const QString t = QStringLiteral("TC       4890");
        QTest::newRow("CONSTERMRM") << "4890" << "CONSTERMRM" + QStringLiteral("5874/96574").rightJustified(10)
                                    << t + "CONSTERMRM5874/96574 G_V_P";
        // A recognised command name is right-justified to ten characters, so ARQUIVO gains three
        // leading spaces. The rest of the request follows unchanged.
        QTest::newRow("ARQUIVO") << "4890" << "ARQUIVO" + QString(15, u' ') + "VENDA"
                                 << t + "   ARQUIVO" + QString(15, u' ') + "VENDA G_V_P";
        QTest::newRow("CONFTERMRM") << "4890" << "CONFTERMRM       123" << t + "CONFTERMRM       123 G_V_P";
        // Names from one group get a space between the name and the rest: "IFUNCISabc" becomes "
        // IFUNCIS abc".
        QTest::newRow("lista B com separador") << "4890" << "IFUNCISabc" << t + "   IFUNCIS abc G_V_P";
        QTest::newRow("lista B de nove letras") << "4890" << "ECREDITOAx" << t + " ECREDITOA x G_V_P";
        // SALDO_S must be matched before SALDO. Matched as SALDO, the padding would be five spaces
        // instead of three.
        QTest::newRow("SALDO_S antes de SALDO") << "4890" << "SALDO_S1" << t + "   SALDO_S1 G_V_P";
        QTest::newRow("SALDO com letras a mais") << "4890" << "SALDOX1" << t + "     SALDOX1 G_V_P";
        QTest::newRow("nome seguido de letras") << "4890" << "C_CARTAO_D9" << t + "  C_CARTAO_D9 G_V_P";
        // Text that starts with an uppercase S and matches no name goes under RETAGUARDA with no
        // padding. Lowercase SQL and the empty request go under "   EXECUTA".
        QTest::newRow("SQL") << "4890" << "SELECT * FROM T" << t + "RETAGUARDASELECT * FROM T G_V_P";
        QTest::newRow("outro texto com S") << "4890" << "Sxyz" << t + "RETAGUARDASxyz G_V_P";
        QTest::newRow("SQL minusculo") << "4890" << "select 1" << t + "   EXECUTAselect 1 G_V_P";
        QTest::newRow("vazio") << "4890" << "" << t + "   EXECUTA G_V_P";
        // The update request becomes the bare "TV G_V_P". The terminal and the rest of the text
        // are dropped.
        QTest::newRow("versao") << "4890" << "ATUALIZAR_SISTEMA agora" << "TV G_V_P";
        // The terminal is cut to eleven characters, and FUNCAO is padded to ten.
        QTest::newRow("terminal longo") << "123456789012" << "FUNCAO" << "TC12345678901    FUNCAO G_V_P";
    }

    void tabelaDeComandos()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, pedido);
        QFETCH(QString, mensagem);
        QCOMPARE(MensagemComando(terminal, pedido), mensagem);
    }

    // The SQL texts of the logon completion go out character for character as the server knows
    // them, odd spaces included (terminal 4890, company F1, merchant C2, entity E3).
    void consultasDoLogon_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("esperada");
        // Values are pasted into the SQL as given. Numeric keys go in without quotes; the
        // terminal, login and password inside ConsultaUsuario go inside quotes.
        const QString t = QStringLiteral("4890");
        const QString f = QStringLiteral("F1");
        const QString c = QStringLiteral("C2");
        // The UNION returns the general unsuspended links only when the terminal has no rows of
        // its own in links_terminal. It also adds the terminal's own unsuspended links.
        QTest::newRow("links") << ConsultaLinks(t)
                << QStringLiteral("SELECT prioridade,IP  from links WHERE SUSPENSO='F'  AND  NOT EXISTS (select * FROM "
                   "links_terminal WHERE C_TERMINAL=4890)  UNION  SELECT PRIORIDADE,IP FROM links_terminal WHERE "
                   "SUSPENSO='F' AND  C_TERMINAL=4890");
        QTest::newRow("usuario") << ConsultaUsuario(t, QStringLiteral("U"), QStringLiteral("P"))
                << QStringLiteral("SELECT FIRST(1) * From V_USUARIO Where TERMINAL='4890' AND LOGIN='U' and SENHA='P' ");
        QTest::newRow("tipo") << ConsultaTipoTerminal(t)
                << QStringLiteral("SELECT TIPO,C_CF FROM TERMINAL Where CONTROLE='4890' ");
        QTest::newRow("bancos") << ConsultaBancos()
                << QStringLiteral("SELECT CONTROLE,NOME FROM BANCO Where EXCLUIDO = 'F' ");
        QTest::newRow("processamentos") << ConsultaProcessamentos(f)
                << QStringLiteral("SELECT distinct(P.CONTROLE),P.DESCRICAO,P.C_FIRMA,P.INFORMACAO FROM PROCESSAMENTO P, A_F_FIRMA "
                   "F Where P.CONTROLE=0 OR (P.EXCLUIDO = 'F' AND F.C_FIRMAP=F1 AND F.C_FIRMA=P.C_FIRMA)");
        QTest::newRow("contratacoes") << ConsultaContratacoes()
                << QStringLiteral("SELECT CONTROLE,DESCRICAO FROM CONTRATACAO Where EXCLUIDO = 'F' ");
        QTest::newRow("entidade") << ConsultaEntidade(QStringLiteral("E3"))
                << QStringLiteral("SELECT CONTROLE,CNPJ,RAZAO,FANTASIA,I_FUNDO,I_LOGO,I_cartao FROM ENTIDADE E Where CONTROLE=E3 "
                   "AND BLOQUEADO='F' AND EXCLUIDO='F' AND CONVENIADA='T'  ");
        QTest::newRow("firmaA") << ConsultaFirmaA(f)
                << QStringLiteral("SELECT F.CONTROLE, CNPJ,RAZAO,FANTASIA,I_FUNDO,F.MSG1,F.MSG2,I_LOGO,I_cartao, F.codigo, "
                   "F.FIRMA_PRESENTE, F.TITULO_RELATORIO FROM FIRMA F, A_F_FIRMA AF Where AF.C_FIRMAP=F1 AND "
                   "F.CONTROLE=AF.C_FIRMA AND BLOQUEADO='F' AND EXCLUIDO='F' AND CONVENIADA='T'  ");
        QTest::newRow("firmaB") << ConsultaFirmaB(f)
                << QStringLiteral("SELECT F.CONTROLE,  CNPJ,RAZAO,ENDERECO,NUMERO,C_LAYOUT, F.FIRMA_PRESENTE,BAIRRO,CEP,CIDADE,UF,"
                   "FANTASIA,I_FUNDO,F.MSG1,F.MSG2, f.codigo, I_LOGO,C_ENTIDADE, TIPO_CARREGAMENTO_CESTA,   "
                   "UNIFICAR_BOLETO FROM FIRMA F, A_F_FIRMA AF Where AF.C_FIRMAP=F1 AND F.CONTROLE=AF.C_FIRMA AND "
                   "BLOQUEADO='F' AND EXCLUIDO='F' AND CONVENIADA='T'  ");
        QTest::newRow("credA") << ConsultaCredenciadoA(f, c)
                << QStringLiteral("SELECT C.CONTROLE,C.CNPJ,C.RAZAO,f.FANTASIA, F.FIRMA_PRESENTE, C.ENDERECO,C.NUMERO,C.CIDADE,"
                   "C.BAIRRO,C.UF,C.FONE,F.MSG1,F.MSG2,F.I_LOGO,F.I_FUNDO FROM COMERCIO C, F_A_COMERCIO AF,FIRMA F "
                   "Where AF.C_FIRMA=F1 AND AF.C_COMERCIO=C2 AND F.CONTROLE=F1 AND C.CONTROLE=AF.C_COMERCIO AND "
                   "C.BLOQUEADO='F' AND C.EXCLUIDO='F'  ");
        QTest::newRow("credB") << ConsultaCredenciadoB(f, c)
                << QStringLiteral("SELECT C.CONTROLE,C.CNPJ,C.RAZAO,C.FANTASIA,C.ENDERECO,C.NUMERO,C.CIDADE,C.BAIRRO,C.UF,C.FONE,"
                   "F.MSG1,F.MSG2,F.I_LOGO,F.I_FUNDO FROM COMERCIO C, F_A_COMERCIO AF,FIRMA F Where AF.C_FIRMA=F1 "
                   "AND AF.C_COMERCIO=C2 AND F.CONTROLE=F1 AND C.CONTROLE=AF.C_COMERCIO AND C.BLOQUEADO='F' AND "
                   "C.EXCLUIDO='F'  ");
    }

    void consultasDoLogon()
    {
        QFETCH(QString, consulta);
        QFETCH(QString, esperada);
        // Building the texts in the data function makes a mismatch report the row name of the
        // query that differs.
        QCOMPARE(consulta, esperada);
    }
};

QTEST_GUILESS_MAIN(TesteMensagens)
#include "tst_mensagens.moc"
