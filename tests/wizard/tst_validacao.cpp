// Validation of an installation code against a scripted loopback server: merchants, companies,
// invalid and empty codes, refused connections, failed queries and records no page shows.

#include "Principal.h"
#include "Registros.h"
#include "TelaGravada.h"

#include <QTest>

namespace {

// The wizard's model and validation against the peer of a link fixture.
struct Validador
{
    // validacao is declared last, so the link fixture, model, screen and session it takes by
    // reference are built first; it uses the link's l.tt.
    Validador()
        : modelo({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                  QStringLiteral("127.0.0.3")},
                 {QStringLiteral("C:\\"), QLatin1Char('\\')})
        , validacao(modelo, l.tt, tela, inicio)
    {
        // Points the connection at the scripted peer's port on the loopback hosts passed above.
        modelo.conexao.EPorta = QString::number(l.par.porta());
        // Exactly ten characters, the default code most tests validate.
        modelo.ECodigo = QStringLiteral("5874/96574");
    }
    // Validates with the peer answering the query with `resposta` (the latest one given).
    ResultadoValidacao valida(const QByteArray &resposta)
    {
        // Replaces any earlier handler and captures the reply by value, so it stays valid after
        // valida returns; messages that are not the terminal query get false from this handler and
        // no reply from it.
        l.par.aoReceber = [resposta](ParScriptado &par, const QByteArray &mensagem) {
            if (!mensagem.startsWith(tc("CONSTERMRM")))
                return false;
            par.responde(resposta);
            return true;
        };
        return validacao.BValidarClick();
    }
    // Encodes the record as the peer's reply packet before validating.
    ResultadoValidacao valida(const CamposRegistro &registro) { return valida(respostaRegistro(registro)); }

    Ligacao l;
    ModeloAssistente modelo;
    TelaGravada tela;
    InicioSessao inicio;
    ValidacaoCodigo validacao;
};

} // namespace

class TstValidacao : public QObject
{
    Q_OBJECT
private slots:
    void credenciado_data()
    {
        // The registration type, and whether the module page should be enabled: only R enables it.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("modulo");
        QTest::newRow("C") << "C" << false;
        QTest::newRow("CG") << "CG" << false;
        QTest::newRow("R") << "R" << true;
    }
    void credenciado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, modulo);
        Validador v;
        // A value validation never sets, so the check further down can tell whether the module
        // page was reset.
        v.modelo.quorvex.EMFiltro = QStringLiteral("ALTERADO");
        QCOMPARE(v.valida(registroCredenciado(tipo)), ResultadoValidacao::Credenciado);

        // The peer must have received the query built for the fixture's code.
        QVERIFY(v.l.par.mensagens.contains(pedidoDoCodigo(QStringLiteral("5874/96574"))));
        QVERIFY(v.tela.avisos.isEmpty());
        const ModeloAssistente &m = v.modelo;
        QCOMPARE(m.paginaAtual, Pagina::PCredenciado);
        QVERIFY(m.habilitada(Pagina::PCredenciado));
        QVERIFY(!m.habilitada(Pagina::PFirma));
        QCOMPARE(m.habilitada(Pagina::PQuorvex), modulo);
        QVERIFY(m.BValidarHabilitado);
        QCOMPARE(m.NomeMarca, QStringLiteral("VELTRA"));
        QCOMPARE(m.EPasta, QStringLiteral("C:\\VELTRA\\"));
        QCOMPARE(m.pastaInicialEPasta, QStringLiteral("C:\\VELTRA\\"));
        QCOMPARE(m.TEmpresa.texto(u"CHAVE"), QStringLiteral("ABC123"));

        const CamposCredenciado &c = m.credenciado;
        QCOMPARE(c.ERazao, QStringLiteral("FARMÁCIA BOA SAÚDE LTDA"));
        QCOMPARE(c.ECNPJ.texto, QStringLiteral("12345678000190"));
        QCOMPARE(c.ECNPJ.mascara.texto(), MascaraCNPJ);
        QCOMPARE(c.EFone.texto, QStringLiteral("1132345678"));
        QCOMPARE(c.ECEP.texto, QStringLiteral("01234567"));
        QCOMPARE(c.ERamo, QStringLiteral("FARMACIA"));
        QCOMPARE(c.ECidade, QStringLiteral("SÃO PAULO"));
        // Agency, its digit, account and its digit read back in order as one string.
        QCOMPARE(c.EAgencia + c.EDAgencia + c.EConta + c.EDConta, QStringLiteral("12345987650"));

        // The module page: reset to the validation values only for a module terminal.
        QCOMPARE(m.quorvex.EMFiltro, modulo ? QStringLiteral("PDV") : QStringLiteral("ALTERADO"));
        // These defaults are set only when the terminal is a module terminal.
        if (modulo) {
            QCOMPARE(m.SenhaModulo, SenhaPadraoModulo);
            QCOMPARE(m.TempoMensagemModulo, QStringLiteral("9000"));
            QCOMPARE(m.LogModulo, QStringLiteral("False"));
            QCOMPARE(m.quorvex.EMPortaX25, 0);
            QCOMPARE(m.quorvex.EMPortaEscuta, 21028);
            QCOMPARE(m.quorvex.EMHost, QStringLiteral("127.0.0.1"));
            QVERIFY(m.quorvex.CMHabilitaServico);
        }
    }

    void marcaEPastaPelaGerenciadora_data()
    {
        QTest::addColumn<QString>("gerenciadora");
        QTest::addColumn<QString>("marca");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("M") << "M" << "Tarvio" << "C:\\Tarvio\\";
        // An unknown manager gives an empty brand that is not null, so the folder ends in two
        // backslashes.
        QTest::newRow("outra") << "X" << "" << "C:\\\\";
    }
    void marcaEPastaPelaGerenciadora()
    {
        QFETCH(QString, gerenciadora);
        QFETCH(QString, marca);
        QFETCH(QString, pasta);
        Validador v;
        v.valida(registroCredenciado(QStringLiteral("C"), gerenciadora));
        QCOMPARE(v.modelo.NomeMarca, marca);
        QVERIFY(!v.modelo.NomeMarca.isNull());
        QCOMPARE(v.modelo.EPasta, pasta);
    }

    void camposDoRegistro_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("ramo");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("textoRamo");
        // Eleven digits take the CPF mask and twelve the CNPJ mask; an empty number also takes the
        // CPF mask.
        QTest::newRow("CPF de 11") << "12345678901" << "G" << MascaraCPF << "GERAL";
        // The branch code is matched by case: lowercase g yields an empty branch text.
        QTest::newRow("CNPJ de 12") << "123456789012" << "g" << MascaraCNPJ << "";
        QTest::newRow("vazio") << "" << "R" << MascaraCPF << "RESTAURANTE";
    }
    void camposDoRegistro()
    {
        QFETCH(QString, cnpj);
        QFETCH(QString, ramo);
        QFETCH(QString, mascara);
        QFETCH(QString, textoRamo);
        Validador v;
        v.valida(registroCredenciado(QStringLiteral("C"), QStringLiteral("S"), cnpj, ramo));
        QCOMPARE(v.modelo.credenciado.ECNPJ.mascara.texto(), mascara);
        QCOMPARE(v.modelo.credenciado.ERamo, textoRamo);
    }

    void firma_data()
    {
        QTest::addColumn<QString>("cadastro");
        // Each of these registration codes leads to the company page.
        QTest::newRow("F") << "F";
        QTest::newRow("E") << "E";
        QTest::newRow("SM") << "SM";
    }
    void firma()
    {
        QFETCH(QString, cadastro);
        Validador v;
        QCOMPARE(v.valida(registroFirma(cadastro)), ResultadoValidacao::Firma);
        const ModeloAssistente &m = v.modelo;
        QCOMPARE(m.paginaAtual, Pagina::PFirma);
        QVERIFY(m.habilitada(Pagina::PFirma));
        QVERIFY(!m.habilitada(Pagina::PCredenciado));
        QVERIFY(!m.habilitada(Pagina::PQuorvex));
        QVERIFY(m.NomeMarca.isNull()); // a company keeps the name a merchant set: none yet
        // No brand was set, so the folder stays at the root given to the model.
        QCOMPARE(m.EPasta, QStringLiteral("C:\\"));
        const CamposFirma &f = m.firma;
        QCOMPARE(f.FERazao, QStringLiteral("INDÚSTRIA ALFA SA"));
        QCOMPARE(f.FECnpj.mascara.texto(), MascaraCPF);
        QCOMPARE(f.FECnpj.texto, QStringLiteral("12345678901"));
        QCOMPARE(f.FECFone.texto, QStringLiteral("1140002000"));
        QCOMPARE(f.FEEMail, QStringLiteral("rh@alfa.example"));
        QCOMPARE(f.FEFechamento, QStringLiteral("20"));
        QCOMPARE(f.FEPagamento, QStringLiteral("5"));
        QVERIFY(m.credenciado.ERazao.isEmpty());
    }

    void falhas_data()
    {
        // The case number picks the set-up in the switch of falhas.
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("icone");
        QTest::newRow("código vazio") << 0 << int(ResultadoValidacao::CodigoVazio)
                                      << "Digite o código para prosseguir com a instalação" << QString()
                                      << int(IconeAviso::Atencao);
        QTest::newRow("conexão recusada") << 1 << int(ResultadoValidacao::FalhaConexao) << "ERRO NA CONEXÃO:"
                                          << "Assitente" << int(IconeAviso::Nenhum);
        QTest::newRow("consulta falha") << 2 << int(ResultadoValidacao::FalhaConsulta) << "Houve um erro na validação"
                                        << "Assitente" << int(IconeAviso::Nenhum);
        QTest::newRow("terminal vazio") << 3 << int(ResultadoValidacao::CodigoInvalido)
                                        << "O código é inválido verifique se digitou corretamente" << QString()
                                        << int(IconeAviso::Atencao);
        QTest::newRow("pacote sem linhas") << 4 << int(ResultadoValidacao::CodigoInvalido)
                                           << "O código é inválido verifique se digitou corretamente" << QString()
                                           << int(IconeAviso::Atencao);
        // An unknown registration code ends the validation with no warning; the icon column is
        // unused here.
        QTest::newRow("CADASTRO desconhecido") << 5 << int(ResultadoValidacao::CadastroNaoMostrado) << QString()
                                               << QString() << 0;
    }
    void falhas()
    {
        QFETCH(int, caso);
        QFETCH(int, resultado);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        QFETCH(int, icone);
        Validador v;
        CamposRegistro registro = registroCredenciado(QStringLiteral("C"));
        // Left empty unless a case sets a raw reply; then the record's own encoded reply is sent.
        QByteArray resposta;
        switch (caso) {
        case 0: v.modelo.ECodigo.clear(); break;
        case 1: v.modelo.conexao.EPorta = portaFechada(); break;
        // A reply the validation reads as a failed query, not as a record.
        case 2: resposta = "SE00099Tabela inexistenteG_V_P"; break;
        // Clears the first field's value, the one the data names the empty terminal.
        case 3: registro[0].second.clear(); break;
        // A packet that declares the C_TERMINAL field but holds no rows.
        case 4: resposta = respostaSC({texto("C_TERMINAL")}, {}); break;
        // A lowercase c is not one of the codes that show a page.
        case 5: registro[1].second = QStringLiteral("c"); break;
        }
        QCOMPARE(int(v.valida(resposta.isEmpty() ? respostaRegistro(registro) : resposta)), resultado);

        if (mensagem.isEmpty()) {
            QVERIFY(v.tela.avisos.isEmpty());
        } else {
            QCOMPARE(v.tela.avisos.size(), 1);
            const Aviso &aviso = v.tela.avisos.first();
            // Only the start is compared because the connection warning appends more text after
            // its prefix.
            QVERIFY2(aviso.texto.startsWith(mensagem), qPrintable(aviso.texto));
            QCOMPARE(aviso.titulo, titulo);
            QCOMPARE(aviso.titulo.isNull(), titulo.isNull()); // null: the platform's default caption
            QCOMPARE(int(aviso.icone), icone);
        }
        QCOMPARE(v.tela.focosNoCodigo, 1); // every failure: the user types the code again
        // An empty code and a closed port never reach the peer; every other case connects exactly
        // once.
        QCOMPARE(v.l.par.conexoes, caso <= 1 ? 0 : 1);
        QVERIFY(v.modelo.BValidarHabilitado);
        QVERIFY(!v.modelo.habilitada(Pagina::PCredenciado));
        QVERIFY(!v.modelo.habilitada(Pagina::PFirma));
        QVERIFY(v.modelo.NomeMarca.isNull());
        // Every failure sends the wizard back to the welcome page with both record pages disabled.
        QCOMPARE(v.modelo.paginaAtual, Pagina::JvWizardWelcomePage1);
    }

    void codigoLongoCortadoECurtoAlinhado()
    {
        Validador v;
        // The code is right-aligned in ten columns: "12/3" gets six leading blanks before it in
        // the query.
        v.modelo.ECodigo = QStringLiteral("12/3");
        v.valida(registroCredenciado(QStringLiteral("C")));
        QVERIFY(v.l.par.mensagens.contains(tc("CONSTERMRM      12/3 G_V_P")));
        v.modelo.ECodigo = QStringLiteral(" ");
        // Reuses the handler set by the previous valida call; a single blank fills the ten columns
        // with blanks.
        v.validacao.BValidarClick(); // blanks count as a code
        QVERIFY(v.l.par.mensagens.contains(tc("CONSTERMRM           G_V_P")));
    }

    // A validation that stops before it has a new record leaves none: the record of an earlier
    // one is gone, so nothing can be installed from it.
    void falhaDepoisDeUmRegistroNaoODeixa_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("código vazio") << 0;
        QTest::newRow("conexão recusada") << 1;
        QTest::newRow("consulta falha") << 2;
    }
    void falhaDepoisDeUmRegistroNaoODeixa()
    {
        QFETCH(int, caso);
        Validador v;
        QCOMPARE(v.valida(registroCredenciado(QStringLiteral("C"))), ResultadoValidacao::Credenciado);
        // Gives TArquivo a blob field and a row so the test can see the failed validation empty
        // it.
        v.modelo.TArquivo.defineCampos({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 20000, 0}});
        v.modelo.TArquivo.acrescentaLinha({QByteArray("MZ")});
        switch (caso) {
        case 0: v.modelo.ECodigo.clear(); break;
        case 1: v.modelo.conexao.EPorta = portaFechada(); break;
        }
        v.l.tt.SClienteVelho.abort(); // the next validation connects again, to the port above
        // The error reply matters only in case 2; cases 0 and 1 stop before the peer answers.
        QVERIFY(v.valida(QByteArray("SE00099Tabela inexistenteG_V_P")) != ResultadoValidacao::Credenciado);

        // Both datasets stay open but hold no rows, so no earlier record survives the failure.
        for (const ConjuntoDados *dados : {&v.modelo.TEmpresa, &v.modelo.TArquivo}) {
            QVERIFY(dados->ativo());
            QVERIFY(dados->vazio());
        }
        QVERIFY(v.modelo.TEmpresa.texto(u"C_TERMINAL").isEmpty());
        QVERIFY(!v.modelo.habilitada(Pagina::PCredenciado));
    }

    // A second validation clears the first one's pages and fields but keeps the brand, the
    // folder, the masks and the module page.
    void segundaValidacaoLimpaAPrimeira()
    {
        Validador v;
        // Type R with manager M enables the module page and sets the brand Tarvio.
        v.valida(registroCredenciado(QStringLiteral("R"), QStringLiteral("M"), QStringLiteral("12345678000190")));
        // Moves off the record page so the check of disabled pages does not rest on the first page
        // shown.
        v.modelo.paginaAtual = Pagina::PCodigo;
        CamposRegistro invalido = registroCredenciado(QStringLiteral("C"));
        invalido[0].second.clear();
        QCOMPARE(v.valida(invalido), ResultadoValidacao::CodigoInvalido);

        const ModeloAssistente &m = v.modelo;
        QVERIFY(!m.habilitada(Pagina::PCredenciado));
        QVERIFY(m.habilitada(Pagina::PQuorvex));
        QVERIFY(m.credenciado.ERazao.isEmpty());
        QVERIFY(m.credenciado.ECNPJ.texto.isEmpty());
        QCOMPARE(m.credenciado.ECNPJ.mascara.texto(), MascaraCNPJ);
        QCOMPARE(m.NomeMarca, QStringLiteral("Tarvio"));
        QCOMPARE(m.EPasta, QStringLiteral("C:\\Tarvio\\"));
        // The invalid-code warning takes its title from the brand kept from the first validation.
        QCOMPARE(v.tela.avisos.first().titulo, QStringLiteral("Tarvio"));
        // The record is cleared from the page fields but the query's packet stays open.
        QVERIFY(m.TEmpresa.ativo()); // the packet with the empty terminal stays

        // A company validation keeps the earlier brand and leaves the module page enabled.
        QCOMPARE(v.valida(registroFirma(QStringLiteral("F"))), ResultadoValidacao::Firma);
        QCOMPARE(m.NomeMarca, QStringLiteral("Tarvio"));
        QVERIFY(m.habilitada(Pagina::PQuorvex));
    }
};

// Runs the slots with a QCoreApplication, without a window system.
QTEST_GUILESS_MAIN(TstValidacao)
#include "tst_validacao.moc"
