// The configuration texts of the installed products, byte for byte, and the rule that reads a
// module key back, through the envelope the files are stored in.

#include "ConfiguracaoModulo.h"
#include "ConfiguracaoTerminal.h"
#include "Envelope.h"
#include "ValoresPadrao.h"

#include <QTest>

Q_DECLARE_METATYPE(ProdutoTerminal)

namespace {

// Merchant 77, terminal 123 and key ABC123. The fourth value S ends up under GERENCIADORA in every
// expected terminal text.
const DadosTerminal kDados{QStringLiteral("77"), QStringLiteral("123"), QStringLiteral("ABC123"), QStringLiteral("S")};
const QString kHost = QStringLiteral("central.exemplo");

// The module's settings as a validation leaves them, for terminal 123 of merchant 77.
ConfiguracaoModulo moduloPadrao()
{
    // PROXY, X25IP, USUARIO and PASS are not set here and keep whatever ConfiguracaoModulo gives
    // them.
    ConfiguracaoModulo c;
    c.PASTAPDV = QStringLiteral("Pasta PDV grava(Solicita)");
    c.PASTARET = QStringLiteral("Quorvex grava (Envio)");
    c.SENHA = SenhaPadraoModulo;
    c.FILTRO = QStringLiteral("PDV");
    c.IP = kHost;
    c.PORTA = QStringLiteral("21027");
    c.PROXYP = QStringLiteral("3128");
    c.X25PORTA = QStringLiteral("0");
    c.PROXYC = c.CAPROXY = c.CSUBPASTAS = c.CX25 = c.CRBP = c.RLOG = QStringLiteral("False");
    c.COMERCIO = QStringLiteral("77");
    c.TERMINAL = QStringLiteral("123");
    c.CHAVE = QStringLiteral("ABC123");
    c.LAYOUT = c.SOCKLAYOUT = QStringLiteral("Desabilitado");
    c.CEXECUTAWINDOWS = QStringLiteral("True");
    c.PORTALOCAL = QStringLiteral("21028");
    c.TMSMSG = QStringLiteral("9000");
    return c;
}

} // namespace

class TstConfiguracao : public QObject
{
    Q_OBJECT
private slots:
    void textoTerminal_data()
    {
        QTest::addColumn<ProdutoTerminal>("produto");
        QTest::addColumn<QString>("esperado");
        // Terminal entries are written as KEY=value-KEY with nothing between them; inicio and fim
        // are shared by every product.
        const QString inicio = QStringLiteral("SENHA=0-SENHAIP=central.exemplo-IPPORTA=21027-PORTA");
        const QString fim = QStringLiteral("CHAVE=ABC123-CHAVEGERENCIADORA=S-GERENCIADORA");
        // Sales differs from management in LOGIN, SENHAL, HLOGIN and CONEXAOAUTOMATICA. It also
        // has the TEXTO and TAMPFA4 entries, and it alone has a bare carriage return before
        // FILTRO.
        QTest::newRow("venda") << ProdutoTerminal::Venda
                               << inicio
                                      + QStringLiteral("CONEXAODISCADA=False-CONEXAODISCADANOMECONEXAO=-NOMECONEXAO"
                                                       "DESCONECTA=False-DESCONECTACOMERCIO=77-COMERCIO"
                                                       "SENHAABERTURA=False-SENHAABERTURATERMINAL=123-TERMINAL"
                                                       "LOGIN=1-LOGINSENHAL=1-SENHALSENHAFECHAMENTO=False-SENHAFECHAMENTO"
                                                       "HLOGIN=True-HLOGINCONEXAOAUTOMATICA=True-CONEXAOAUTOMATICA"
                                                       "IMPAUTO=False-IMPAUTOTEXTO=-TEXTO"
                                                       "IMPRESSORA=Microsoft Office Document Image Writer-IMPRESSORA"
                                                       "TAMPFA4=False-TAMPFA4\rFILTRO=False-FILTROIGENERICA=False-IGENERICA")
                                      + fim;
        QTest::newRow("gerência") << ProdutoTerminal::Gerencia
                                  << inicio
                                         + QStringLiteral("CONEXAODISCADA=False-CONEXAODISCADANOMECONEXAO=-NOMECONEXAO"
                                                          "DESCONECTA=False-DESCONECTACOMERCIO=77-COMERCIO"
                                                          "SENHAABERTURA=False-SENHAABERTURATERMINAL=123-TERMINAL"
                                                          "LOGIN=-LOGINSENHAL=-SENHALSENHAFECHAMENTO=False-SENHAFECHAMENTO"
                                                          "HLOGIN=False-HLOGINCONEXAOAUTOMATICA=False-CONEXAOAUTOMATICA"
                                                          "IMPAUTO=False-IMPAUTO"
                                                          "IMPRESSORA=Microsoft Office Document Image Writer-IMPRESSORA"
                                                          "FILTRO=False-FILTROIGENERICA=False-IGENERICA")
                                         + fim;
        // Firma and Sindicato share this text, with the merchant number under FIRMA.
        const QString firma = inicio + QStringLiteral("FIRMA=77-FIRMATERMINAL=123-TERMINAL") + fim;
        QTest::newRow("firma") << ProdutoTerminal::Firma << firma;
        QTest::newRow("sindicato: o texto da firma") << ProdutoTerminal::Sindicato << firma;
        // Entidade has the same shape as firma, with the merchant number under ENTIDADE.
        QTest::newRow("entidade") << ProdutoTerminal::Entidade
                                  << inicio + QStringLiteral("ENTIDADE=77-ENTIDADETERMINAL=123-TERMINAL") + fim;
    }
    void textoTerminal()
    {
        QFETCH(ProdutoTerminal, produto);
        QFETCH(QString, esperado);
        // kHost fills the IP entry inside inicio.
        const QString texto = TextoConfiguracaoTerminal(produto, kDados, kHost);
        QCOMPARE(texto, esperado);
        // The lone carriage return survives the envelope.
        QCOMPARE(LeConfiguracao(GravaConfiguracao(texto)), std::optional(esperado));
    }

    void textoModulo()
    {
        ConfiguracaoModulo c = moduloPadrao();
        const QString texto = TextoConfiguracaoModulo(c);
        // Module lines end in CR LF, the last one included.
        const QStringList linhas = texto.split(QStringLiteral("\r\n"));
        QCOMPARE(linhas.size(), 27); // 26 lines, each with its line end
        QVERIFY(linhas.last().isEmpty());
        // Module entries use KEY=value=KEY, with = rather than - before the closing key.
        QCOMPARE(linhas.first(), QStringLiteral("PASTAPDV=Pasta PDV grava(Solicita)=PASTAPDV"));
        QCOMPARE(linhas.at(5), QStringLiteral("PORTA=21027=PORTA"));
        QCOMPARE(linhas.at(17), QStringLiteral("LAYOUT=Desabilitado=LAYOUT"));
        QCOMPARE(linhas.at(24), QStringLiteral("TMSMSG=9000=TMSMSG"));
        QCOMPARE(linhas.at(25), QStringLiteral("RLOG=False=RLOG"));
        // The expected key order. Each line must open with its key and = and close with = and its
        // key, including the four keys moduloPadrao leaves unset.
        const QStringList chaves{"PASTAPDV", "PASTARET", "SENHA", "FILTRO", "IP", "PORTA", "PROXY", "PROXYP", "X25IP",
                                 "X25PORTA", "USUARIO", "PASS", "PROXYC", "CAPROXY", "COMERCIO", "TERMINAL", "CHAVE",
                                 "LAYOUT", "CEXECUTAWINDOWS", "CSUBPASTAS", "PORTALOCAL", "SOCKLAYOUT", "CX25", "CRBP",
                                 "TMSMSG", "RLOG"};
        for (int i = 0; i < chaves.size(); ++i)
            QVERIFY2(linhas.at(i).startsWith(chaves.at(i) + u'=') && linhas.at(i).endsWith(u'=' + chaves.at(i)),
                     qPrintable(linhas.at(i)));
    }

    // Every key reads back what was written, the keys contained in other keys' names included,
    // and values holding "=" or a line end.
    void valoresVoltam()
    {
        ConfiguracaoModulo c = moduloPadrao();
        // Each value is distinct, and several keys contain others (IP and X25IP, PORTA and
        // PORTALOCAL, PROXY and CAPROXY, LAYOUT and SOCKLAYOUT). A read that matched the wrong
        // line would fail.
        c.IP = QStringLiteral("servidor.exemplo");
        c.X25IP = QStringLiteral("X25.EXEMPLO");
        c.PORTA = QStringLiteral("21030");
        c.X25PORTA = QStringLiteral("31030");
        c.PORTALOCAL = QStringLiteral("6500");
        c.PROXY = QStringLiteral("proxy.exemplo");
        c.PROXYP = QStringLiteral("8080");
        c.PROXYC = QStringLiteral("True");
        c.CAPROXY = QStringLiteral("True");
        // Holds = and == so the reader must not stop at the first = after PASS=.
        c.PASS = QStringLiteral("a=b==c");
        c.LAYOUT = QStringLiteral("Padrão Veltra V 2.8");
        c.SOCKLAYOUT = QStringLiteral("ECD 2000");
        // The text is stored through the envelope and read back before any key is looked up.
        const QString texto = *LeConfiguracao(GravaConfiguracao(TextoConfiguracaoModulo(c)));
        const QList<std::pair<const char *, QString>> esperados{
            {"IP", c.IP},           {"X25IP", c.X25IP},   {"PORTA", c.PORTA},         {"X25PORTA", c.X25PORTA},
            {"PORTALOCAL", c.PORTALOCAL}, {"PROXY", c.PROXY}, {"PROXYP", c.PROXYP},  {"PROXYC", c.PROXYC},
            {"CAPROXY", c.CAPROXY}, {"PASS", c.PASS},     {"LAYOUT", c.LAYOUT},       {"SOCKLAYOUT", c.SOCKLAYOUT},
            {"SENHA", c.SENHA},     {"RLOG", c.RLOG}};
        for (const auto &[chave, valor] : esperados)
            QCOMPARE(ValorConfiguracao(texto, QString::fromLatin1(chave)), valor);
    }

    void regraDoValor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        // Taken together, these rows give the rule: the value lies between the first KEY= and the
        // next =KEY after it, with line ends kept. A missing key, or a missing closing key after
        // the opening one, gives an empty string. For example, IP=1=IP followed by IP=2=IP yields
        // 1.
        QTest::newRow("valor vazio") << "PASS==PASS\r\n" << "PASS" << "";
        QTest::newRow("sem a chave") << "PORTA=1=PORTA\r\n" << "RLOG" << "";
        QTest::newRow("sem o fim") << "RLOG=True\r\n" << "RLOG" << "";
        QTest::newRow("fim antes do início") << "X=RLOG\r\nRLOG=True" << "RLOG" << "";
        QTest::newRow("quebras não contam") << "A=x\r\ny=A" << "A" << "x\r\ny";
        QTest::newRow("primeira ocorrência") << "IP=1=IP\r\nIP=2=IP" << "IP" << "1";
    }
    void regraDoValor()
    {
        QFETCH(QString, texto);
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QCOMPARE(ValorConfiguracao(texto, chave), valor);
    }
};

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
