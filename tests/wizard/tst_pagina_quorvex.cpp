// The card-integration module's page: the socket layout's port, and the recovery of an older
// module file written through the envelope, with its edge cases and the failures that must leave
// the page as it was.

#include "ConfiguracaoModulo.h"
#include "Envelope.h"
#include "PaginaCodigo.h"
#include "Principal.h"
#include "TelaGravada.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Caption expected on the warnings for a missing or invalid file; the corrupted-file warning in
// falhas_data carries its own title instead.
const QString kZuzu = QStringLiteral("ZUZU Software");

// The module page after a module validation, with a folder for old files.
struct Modulo
{
    // Members are built in declaration order (pasta, modelo, tela, pagina), so the page receives a
    // model and a screen that already exist; moving pagina above either of them would hand it
    // references to unbuilt objects.
    Modulo()
        : modelo({QStringLiteral("servidor.exemplo"), QStringLiteral("web.exemplo"), QStringLiteral("127.0.0.2"),
                  QStringLiteral("127.0.0.3")},
                 {QStringLiteral("C:\\"), QLatin1Char('\\')})
        , pagina(modelo, tela)
    {
        // Runs after the page is built, so every test starts from the module values a module
        // validation leaves rather than from the constructor's defaults.
        modelo.redefineModulo();
    }

    // Writes the file text as it stands on disk and points EMArquivoAntigo at it.
    void arquivo(const QByteArray &conteudo)
    {
        // Every call writes the same name inside the temporary folder, so a second call replaces
        // the first file; QTemporaryDir removes the folder when the fixture is destroyed.
        const QString nome = pasta.filePath(QStringLiteral("quorvex.dll"));
        QFile f(nome);
        // QVERIFY returns only from this helper; on a failed open the test records the failure and
        // EMArquivoAntigo keeps its earlier value.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        // The path is set only after the bytes are written; the file is closed when f leaves
        // scope, before any test calls BMRecuperaClick.
        modelo.quorvex.EMArquivoAntigo = nome;
    }
    // An old module file holding `texto`, in its envelope.
    void arquivoCom(const QString &texto) { arquivo(Para8Bits(GravaConfiguracao(texto))); }

    // What the page and the module values hold.
    struct Estado
    {
        // The defaulted == compares these four members one by one, which is what lets falhas prove
        // a failed recovery changed nothing at all.
        CamposQuorvex campos;
        QString senha, tempo, log;
        bool operator==(const Estado &) const = default;
    };
    // Returns copies, so a snapshot taken before a call stays fixed while the page changes the
    // model.
    Estado estado() const { return {modelo.quorvex, modelo.SenhaModulo, modelo.TempoMensagemModulo, modelo.LogModulo}; }

    // Declared first so the folder exists before arquivo is called and outlives the page that
    // reads from it.
    QTemporaryDir pasta;
    ModeloAssistente modelo;
    TelaGravada tela;
    PaginaQuorvex pagina;
};

// A module text with the given lines (key, value) and nothing else.
QString texto(const QList<std::pair<QString, QString>> &linhas)
{
    // Each pair becomes key=value=key followed by CR LF, e.g. {"PORTA","1"} gives
    // "PORTA=1=PORTA\r\n"; an empty list gives an empty text, and a value may itself hold '='.
    QString t;
    for (const auto &[chave, valor] : linhas)
        t += chave + u'=' + valor + u'=' + chave + QStringLiteral("\r\n");
    return t;
}

} // namespace

class TstPaginaQuorvex : public QObject
{
    Q_OBJECT
private slots:
    // indexOf returns -1 for a name absent from LayoutsSocket, so both names must match the list
    // exactly; either layout leaves the listening port at 6500.
    void layoutSocket()
    {
        Modulo p;
        p.modelo.quorvex.EMLayoutSocket = LayoutsSocket.indexOf(QStringLiteral("ECD 2000"));
        p.pagina.EMLayoutSocketChange();
        QCOMPARE(p.modelo.quorvex.EMPortaEscuta, 6500);
        p.modelo.quorvex.EMLayoutSocket = LayoutsSocket.indexOf(QStringLiteral("SiTef"));
        p.pagina.EMLayoutSocketChange();
        QCOMPARE(p.modelo.quorvex.EMPortaEscuta, 6500);
    }

    // What the installation writes, the recovery reads back into a fresh page.
    void idaEVolta()
    {
        Modulo origem;
        // A reference, so every assignment below changes origem's model, the one that is written
        // out.
        CamposQuorvex &q = origem.modelo.quorvex;
        q.EMDiretorioPDV = QStringLiteral("C:\\PDV\\ENTRADA\\");
        q.EMDiretorioQuorvex = QStringLiteral("C:\\PDV\\SAIDA\\");
        q.CMSubPasta = true;
        q.EMFiltro = QStringLiteral("REQ");
        q.EMLayoutArquivo = 9;
        q.EMPortaEscuta = 6500;
        q.EMLayoutSocket = 5;
        q.EMHost = QStringLiteral("outro.exemplo");
        q.EMPorta = 21030;
        q.EMHostX25 = QStringLiteral("X25.EXEMPLO");
        q.EMPortaX25 = 31030;
        q.EMProxy = QStringLiteral("proxy.exemplo");
        q.EMPortaProxy = 8080;
        q.EMLogin = QStringLiteral("usuario");
        // A password holding the '=' separator checks that the value survives the write and the
        // read unchanged.
        q.EMSenha = QStringLiteral("s=e=n=h=a");
        q.CMAutenticaProxy = q.CMHabilitaProxy = q.CMHabilitaX25 = q.CMHabilitaRBP = true;
        q.CMHabilitaServico = false;
        origem.modelo.SenhaModulo = QStringLiteral("9");
        origem.modelo.LogModulo = QStringLiteral("True");

        Modulo destino;
        // Builds the text from origem's page values, wraps it in the envelope and stores it as
        // destino's old module file.
        destino.arquivoCom(TextoConfiguracaoModulo(ConfiguracaoDaPagina(origem.modelo)));
        // The file path belongs to destino, so it is copied into q to let the whole-struct
        // comparison below match.
        q.EMArquivoAntigo = destino.modelo.quorvex.EMArquivoAntigo;
        QVERIFY(destino.pagina.BMRecuperaClick());
        QVERIFY(destino.tela.avisos.isEmpty());
        QCOMPARE(destino.modelo.quorvex, q);
        QCOMPARE(destino.modelo.SenhaModulo, QStringLiteral("9"));
        QCOMPARE(destino.modelo.LogModulo, QStringLiteral("True"));
        QCOMPARE(destino.modelo.TempoMensagemModulo, QStringLiteral("9000")); // recomputed at installation
    }

    void casos_data()
    {
        // Each row gives a module text, the name of one field to check and that field's expected
        // value written as text.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        using L = QList<std::pair<QString, QString>>;
        // The layout name is matched ignoring case: the lowercase name still yields index 8.
        QTest::newRow("layout em minúsculas") << texto(L{{"LAYOUT", "padrão veltra v 2.8"}}) << "EMLayoutArquivo" << "8";
        // A name that matches no layout falls back to index 0.
        QTest::newRow("layout desconhecido") << texto(L{{"LAYOUT", "Outro"}}) << "EMLayoutArquivo" << "0";
        QTest::newRow("socket em maiúsculas") << texto(L{{"SOCKLAYOUT", "AUTTAR"}}) << "EMLayoutSocket" << "4";
        // A folder without a trailing backslash gets one: "C:\PDV" becomes "C:\PDV\"; one that
        // already ends in a backslash is kept as is.
        QTest::newRow("pasta sem barra") << texto(L{{"PASTAPDV", "C:\\PDV"}}) << "EMDiretorioPDV" << "C:\\PDV\\";
        QTest::newRow("pasta com barra") << texto(L{{"PASTARET", "C:\\RET\\"}}) << "EMDiretorioQuorvex" << "C:\\RET\\";
        QTest::newRow("sem RLOG") << texto(L{{"PORTA", "1"}}) << "LogModulo" << "False";
        QTest::newRow("RLOG") << texto(L{{"RLOG", "True"}}) << "LogModulo" << "True";
        // The fixture sets CMHabilitaProxy to true first, so this row shows an empty value clears
        // it rather than leaving it.
        QTest::newRow("PROXYC vazio") << texto(L{{"PROXYC", ""}}) << "CMHabilitaProxy" << "false";
        QTest::newRow("verdade em minúsculas") << texto(L{{"CX25", "true"}}) << "CMHabilitaX25" << "true";
        // Any non-zero number reads as true, "0" as false, and "true" in lowercase is accepted as
        // well.
        QTest::newRow("verdade por número") << texto(L{{"CRBP", "2"}}) << "CMHabilitaRBP" << "true";
        QTest::newRow("zero é falso") << texto(L{{"CEXECUTAWINDOWS", "0"}}) << "CMHabilitaServico" << "false";
        // Leading zeros are dropped by the numeric parse: "0021028" gives 21028.
        QTest::newRow("porta local com zeros") << texto(L{{"PORTALOCAL", "0021028"}}) << "EMPortaEscuta" << "21028";
        QTest::newRow("porta vazia") << texto(L{{"PORTA", ""}}) << "EMPorta" << "0";
        // With no PORTAPROXY line at all the proxy port is still set to 0, not kept.
        QTest::newRow("sem porta do proxy") << texto(L{}) << "EMPortaProxy" << "0";
        QTest::newRow("host fora da lista") << texto(L{{"IP", "10.0.0.1"}}) << "EMHost" << "10.0.0.1";
        QTest::newRow("senha do módulo") << texto(L{{"SENHA", "7"}}) << "SenhaModulo" << "7";
    }
    void casos()
    {
        QFETCH(QString, texto);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        Modulo p;
        // Makes the "PROXYC vazio" row meaningful: recovery must turn this true into false.
        p.modelo.quorvex.CMHabilitaProxy = true;
        p.arquivoCom(texto);
        QVERIFY(p.pagina.BMRecuperaClick());
        QVERIFY(p.tela.avisos.isEmpty());
        const CamposQuorvex &q = p.modelo.quorvex;
        // Booleans are written in lowercase so they match the expected strings in casos_data.
        const auto verdade = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        const QHash<QString, QString> valores{
            {"EMLayoutArquivo", QString::number(q.EMLayoutArquivo)}, {"EMLayoutSocket", QString::number(q.EMLayoutSocket)},
            {"EMDiretorioPDV", q.EMDiretorioPDV},     {"EMDiretorioQuorvex", q.EMDiretorioQuorvex},
            {"LogModulo", p.modelo.LogModulo},        {"SenhaModulo", p.modelo.SenhaModulo},
            {"CMHabilitaProxy", verdade(q.CMHabilitaProxy)},
            {"CMHabilitaX25", verdade(q.CMHabilitaX25)},
            {"CMHabilitaRBP", verdade(q.CMHabilitaRBP)},
            {"CMHabilitaServico", verdade(q.CMHabilitaServico)},
            {"EMPortaEscuta", QString::number(q.EMPortaEscuta)}, {"EMPorta", QString::number(q.EMPorta)},
            {"EMPortaProxy", QString::number(q.EMPortaProxy)},   {"EMHost", q.EMHost}};
        // Guards against a misspelled field name in a row, which would otherwise compare an empty
        // string.
        QVERIFY(valores.contains(campo));
        QCOMPARE(valores.value(campo), esperado);
    }

    // A file of at most 50 characters unwraps to the empty text, which empties the page.
    void arquivoCurto_data()
    {
        // The empty file and 50 bytes are the two ends below the limit; 51 bytes is the corrupted
        // case in falhas_data.
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("50 caracteres") << QByteArray(50, 'A');
    }
    void arquivoCurto()
    {
        QFETCH(QByteArray, conteudo);
        Modulo p;
        p.arquivo(conteudo);
        QVERIFY(p.pagina.BMRecuperaClick());
        CamposQuorvex esperado;
        // Both folders become a lone backslash, the empty folder with the separator appended.
        esperado.EMDiretorioPDV = esperado.EMDiretorioQuorvex = QStringLiteral("\\");
        esperado.EMFiltro = esperado.EMHost = QString();
        esperado.EMPorta = esperado.EMPortaX25 = esperado.EMPortaProxy = esperado.EMPortaEscuta = 0;
        esperado.CMHabilitaServico = false;
        // The path to the old file is not part of the file's text, so the page keeps it.
        esperado.EMArquivoAntigo = p.modelo.quorvex.EMArquivoAntigo;
        QCOMPARE(p.modelo.quorvex, esperado);
        QCOMPARE(p.modelo.SenhaModulo, QString());
        // An absent RLOG key gives "False", as in the "sem RLOG" row.
        QCOMPARE(p.modelo.LogModulo, QStringLiteral("False"));
    }

    void falhas_data()
    {
        // A null QByteArray tells falhas to point at a file that was never written, unlike the
        // empty array arquivoCurto writes.
        QTest::addColumn<QByteArray>("conteudo"); // null: no file at all
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("icone");
        QTest::newRow("não existe") << QByteArray() << "Este arquivo não existe" << kZuzu << int(IconeAviso::Atencao);
        // One byte over the 50-byte limit is reported as corrupted, with its own title and the
        // error icon.
        QTest::newRow("corrompido") << QByteArray(51, 'A') << "Arquivo corrompido solicite suporte" << "Veltra Erro F01"
                                    << int(IconeAviso::Erro);
        // The envelope holding only the text ERRO is refused as invalid.
        QTest::newRow("ERRO") << Para8Bits(GravaConfiguracao(u"ERRO")) << "Este arquivo não é válido" << kZuzu
                              << int(IconeAviso::Atencao);
        // The first boxes and fields would be filled before the bad value: nothing may change.
        QTest::newRow("verdade inválida")
            << Para8Bits(GravaConfiguracao(texto({{"PASTAPDV", "C:\\NOVA"}, {"PROXYC", "True"}, {"SENHA", "5"},
                                                  {"CSUBPASTAS", "talvez"}, {"RLOG", "True"}})))
            << "'talvez' não é um valor booleano válido" << QString() << int(IconeAviso::Erro);
    }
    void falhas()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        QFETCH(int, icone);
        Modulo p;
        // Names a file inside the temporary folder that nothing ever creates.
        if (conteudo.isNull())
            p.modelo.quorvex.EMArquivoAntigo = p.pasta.filePath(QStringLiteral("nenhum.dll"));
        else
            p.arquivo(conteudo);
        // Taken after the path is set, since EMArquivoAntigo is part of the compared fields.
        const Modulo::Estado antes = p.estado();
        QVERIFY(!p.pagina.BMRecuperaClick());
        // Exactly one warning, with its text, title and icon all matching.
        QCOMPARE(p.tela.avisos, (QList<Aviso>{{texto, titulo, IconeAviso(icone)}}));
        QVERIFY(p.estado() == antes);
    }

    // The keys the page does not hold are refused; the rest follow the recovery's rules.
    void defineChave()
    {
        Modulo p;
        // Keys outside the page, including CHAVE and TMSMSG, are reported as unknown whatever the
        // value.
        for (const char *chave : {"COMERCIO", "TERMINAL", "CHAVE", "TMSMSG", "OUTRA"})
            QCOMPARE(p.pagina.defineChave(QString::fromLatin1(chave), QStringLiteral("1")), PaginaQuorvex::Chave::Desconhecida);
        // A refused boolean leaves the box as it was; "True" is accepted right after.
        QCOMPARE(p.pagina.defineChave(QStringLiteral("CX25"), QStringLiteral("sim")), PaginaQuorvex::Chave::ValorInvalido);
        QVERIFY(!p.modelo.quorvex.CMHabilitaX25);
        QCOMPARE(p.pagina.defineChave(QStringLiteral("CX25"), QStringLiteral("True")), PaginaQuorvex::Chave::Definida);
        QVERIFY(p.modelo.quorvex.CMHabilitaX25);
    }
};

// Runs the slots with a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TstPaginaQuorvex)
#include "tst_pagina_quorvex.moc"
