// The message catalog table: its shape, the counts that any wrong entry would break, the edge
// cases and a sample of entries spread over every way the data file gives them, compared in full.

#include "Mensagens.h"

#include <QCryptographicHash>
#include <QTest>

#include <limits>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

// Registers TPrograma so entradas_data can use it as a data column.
Q_DECLARE_METATYPE(TPrograma)

namespace {

// Matches the default entry only: code 0, PrNDF, and every text empty. Slots without an entry
// compare equal to it.
bool vazia(const TMensagemErro &e)
{
    return e.Codigo == 0 && e.Retorno.isEmpty() && e.Descricao.isEmpty() && e.Solucao.isEmpty()
        && e.MensagemUsuario.isEmpty() && e.Fonte.isEmpty() && e.Programa == TPrograma::PrNDF;
}

// "016 ", "-006 ", "1012 ".
QString prefixo(int codigo)
{
    // qAbs is taken before padding, so the minus sign goes ahead of the zeros instead of counting
    // toward the width of three.
    return (codigo < 0 ? u"-"_s : QString()) + QString::number(qAbs(codigo)).rightJustified(3, u'0') + u' ';
}

// All three texts are built from the entry's own code. An entry whose printed number differs from
// its code, such as 584 with text 384, is therefore not counted.
bool falhaInesperada(const TMensagemErro &e)
{
    return e.Descricao == prefixo(e.Codigo) + u"Erro inesperado no servidor"_s
        && e.Solucao == u"Informe o erro ao Desenvolvimento"
        && e.MensagemUsuario == u"Informe o erro %1 ao responsavel pela implantação do sistema"_s.arg(e.Codigo);
}

// Keeps each code in the slot range that TemMensagem reports. The set is sorted, so begin and
// rbegin give the lowest and highest code.
std::set<int> codigosCatalogados()
{
    std::set<int> codigos;
    for (int codigo = CodigoMinimo; codigo <= CodigoMaximo; ++codigo) {
        if (TemMensagem(codigo))
            codigos.insert(codigo);
    }
    return codigos;
}

} // namespace

class TesteTabela : public QObject
{
    Q_OBJECT

private slots:
    void cadaSlotGuardaOProprioCodigoOuFicaVazio()
    {
        // With the first slot at -700 (see semEntrada_data), 1901 slots end at -700 + 1900 = 1200.
        QCOMPARE(MensagensErro.size(), std::size_t(1901));
        for (std::size_t i = 0; i < MensagensErro.size(); ++i) {
            const TMensagemErro &e = MensagensErro[i];
            const int codigo = CodigoMinimo + int(i);
            // Compares addresses: MensagemDoCodigo must return the slot itself at index code minus
            // CodigoMinimo, not a copy.
            QCOMPARE(&MensagemDoCodigo(codigo), &e);
            // A slot either carries its own code or is the empty entry, never another code's
            // entry.
            QVERIFY2(e.Codigo == codigo || vazia(e), qPrintable(QString::number(codigo)));
            QVERIFY(e.Retorno.isEmpty());
        }
    }

    void contagens()
    {
        const std::set<int> codigos = codigosCatalogados();
        QCOMPARE(codigos.size(), std::size_t(1760));
        QCOMPARE(*codigos.begin(), -642);
        QCOMPARE(*codigos.rbegin(), 1129);

        std::set<int> semMensagem;
        // From -642 to 1129 there are 1129 + 642 + 1 = 1772 codes. Less the 1760 catalogued, that
        // leaves exactly the 12 gaps listed.
        for (int codigo = -642; codigo <= 1129; ++codigo) {
            if (!codigos.count(codigo))
                semMensagem.insert(codigo);
        }
        QCOMPARE(semMensagem, (std::set<int>{-18, -6, 2, 3, 4, 5, 7, 13, 85, 181, 666, 797}));

        std::map<TPrograma, int> porPrograma;
        int inesperadas = 0;
        for (int codigo : codigos) {
            ++porPrograma[MensagemDoCodigo(codigo).Programa];
            // The bool adds as 0 or 1.
            inesperadas += falhaInesperada(MensagemDoCodigo(codigo));
        }
        // 38 + 94 + 1628 = 1760, so every catalogued code belongs to one of these three programs.
        QCOMPARE(porPrograma, (std::map<TPrograma, int>{
                                  {TPrograma::PrNDF, 38}, {TPrograma::PrConcentrador, 94}, {TPrograma::PrBD_ZUZU, 1628}}));
        QCOMPARE(inesperadas, 588);
    }

    void programaDasFalhasInesperadas()
    {
        std::set<int> ndf;
        std::set<int> concentrador;
        for (int codigo : codigosCatalogados()) {
            const TMensagemErro &e = MensagemDoCodigo(codigo);
            if (!falhaInesperada(e))
                continue;
            if (e.Programa == TPrograma::PrNDF)
                ndf.insert(codigo);
            else if (e.Programa == TPrograma::PrConcentrador)
                concentrador.insert(codigo);
        }
        QCOMPARE(ndf, (std::set<int>{143, 249, 652, 1013}));
        QCOMPARE(concentrador, (std::set<int>{699, 723, 752, 942, 943, 946, 947, 948}));
    }

    void semEntrada_data()
    {
        QTest::addColumn<qint64>("codigo");
        QTest::newRow("primeiro slot") << qint64(-700);
        QTest::newRow("-18") << qint64(-18);
        QTest::newRow("13") << qint64(13);
        QTest::newRow("181") << qint64(181);
        QTest::newRow("797") << qint64(797);
        QTest::newRow("último slot") << qint64(1200);
        QTest::newRow("antes da tabela") << qint64(-701);
        QTest::newRow("depois da tabela") << qint64(1201);
        QTest::newRow("mínimo de 64 bits") << std::numeric_limits<qint64>::min();
        QTest::newRow("máximo de 64 bits") << std::numeric_limits<qint64>::max();
    }

    void semEntrada()
    {
        QFETCH(qint64, codigo);
        QVERIFY(vazia(MensagemDoCodigo(codigo)));
        QVERIFY(!TemMensagem(codigo));
    }

    void entradasDeTextosVazios()
    {
        // -4 and -1 are catalogued under PrNDF with nothing set but their code.
        for (int codigo : {-4, -1}) {
            const TMensagemErro &e = MensagemDoCodigo(codigo);
            QCOMPARE(e.Codigo, codigo);
            QCOMPARE(e.Programa, TPrograma::PrNDF);
            QVERIFY(e.Descricao.isEmpty() && e.Solucao.isEmpty() && e.MensagemUsuario.isEmpty() && e.Fonte.isEmpty());
        }
        // The entry of 0 is exactly the empty entry, yet 0 counts as a code with an entry.
        QVERIFY(vazia(MensagemDoCodigo(0)));
        QVERIFY(TemMensagem(0));
    }

    void textosComoDados()
    {
        // Descriptions are stored as given, not derived from the code: -509's text starts with
        // -501, 901 keeps a trailing space, and 902 to 918 hold just the number.
        QCOMPARE(MensagemDoCodigo(-509).Codigo, -509);
        QVERIFY(MensagemDoCodigo(-509).Descricao.startsWith(u"-501 "));
        QCOMPARE(MensagemDoCodigo(901).Descricao, u"901 ");
        for (int codigo = 902; codigo <= 918; ++codigo)
            QCOMPARE(MensagemDoCodigo(codigo).Descricao, QString::number(codigo));
    }

    void entradas_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<TPrograma>("programa");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("solucao");
        QTest::addColumn<QString>("mensagemUsuario");
        QTest::addColumn<QString>("fonte");

        // Each row is named by its code. Texts left out default to empty views, so a short call
        // asserts that those texts are empty.
        const auto linha = [](int codigo, TPrograma programa, QStringView descricao, QStringView solucao = {},
                              QStringView mensagemUsuario = {}, QStringView fonte = {}) {
            QTest::addRow("%d", codigo) << codigo << programa << descricao.toString() << solucao.toString()
                                        << mensagemUsuario.toString() << fonte.toString();
        };
        constexpr TPrograma ndf = TPrograma::PrNDF;
        constexpr TPrograma bd = TPrograma::PrBD_ZUZU;
        constexpr TPrograma concentrador = TPrograma::PrConcentrador;

        // Given in full.
        linha(-46, ndf, u"Transmisão abortada", u"", u"Transmisão abortada pelo usuário", u"");
        linha(-30, bd, u"-030 Empregador Bloqueado o contrato expirou", u"Solicite a regualização do contrato",
              u"Esse Empregador foi bloqueado no servidor\rEntre em contato com o suporte e informe o erro : -030",
              u"P_MOD_VAL_EMPREGADOR");
        linha(-20, concentrador, u"-020 Usuário sem permissão para fazer Login",
              u"Solicitar a liberação do login para o Administrador",
              u"Você não permissão para fazer login.\rEntre em contato com o Administrador do sistema e solicite o "
              u"desbloqueio do seu usuário : -020",
              u"TProcessaMensagem.Msg003");
        linha(-11, bd, u"-011 Combinação de Login e Senha esta incorreta", u"Deve ser informar o login e a senha.",
              u"Combinação de Login e Senha esta incorreta.\rInforme corretamente o Login e a Senha, varias tentativa "
              u"erradas irão bloquear o acesso.\rCaso necessite entre em contato com o suporte e informe o erro : -011",
              u"P_MOD_VAL_USUARIO");
        linha(-5, bd, u"-005 Combinação de Login e Senha esta incorreta",
              u"Deve ser informar o login e a senha,\r em caso de conexão anônima deve ser omitido o login e a senha",
              u"Combinação de Login e Senha esta incorreta.\rEm caso de conexão anônima deve ser omitido o login e a "
              u"senha.\rCaso necessite entre em contato com o suporte e informe o erro : -005",
              u"P_FUN_LOGIN");
        linha(-3, ndf, u"-003 O Usuario Padrão não pode fazer login",
              u"Deve ser informar o login e a senha.\r Não é permitido conexão anônima.",
              u"O Usuario Padrão não pode fazer login.\r Não é permitido conexão anônima.\r Peça ao Administrador "
              u"liberar o acesso, ou entre em contato com o suporte e informe o erro : -003",
              u"");
        linha(1, ndf, u"001 Erro ainda não catalogado", u"", u"Erro não catalogado", u"");
        linha(9, ndf, u"0009 Configurações de conexão incompleta do Tipo \"X.25\"",
              u"Acessar as configurações do sistema e configurar a conexão (Menu Configurações --> Acesso a rede, "
              u"opção \"X.25\")",
              u"A configuração do tipo  \"X.25\" esta incompleta acesse o menu Configurações --> Acesso a rede, opção "
              u"\"X.25\". Caso necessite entre em contato com o suporte e informe o erro : 0009",
              u"TDComunicador.Conectar");
        linha(15, ndf, u"0015 Erro na rede", u"Verificar porque o host esta derrubando a conexão",
              u"Este programa foi desconectado pelo host", u"Erro no Host Remoto");

        // Unexpected failures.
        const QString desenvolvimento = u"Informe o erro ao Desenvolvimento"_s;
        // These rows leave Fonte empty, and each text uses the row's own code, so falhaInesperada
        // accepts them.
        linha(16, bd, u"016 Erro inesperado no servidor", desenvolvimento,
              u"Informe o erro 16 ao responsavel pela implantação do sistema");
        linha(143, ndf, u"143 Erro inesperado no servidor", desenvolvimento,
              u"Informe o erro 143 ao responsavel pela implantação do sistema");
        linha(699, concentrador, u"699 Erro inesperado no servidor", desenvolvimento,
              u"Informe o erro 699 ao responsavel pela implantação do sistema");
        linha(1129, bd, u"1129 Erro inesperado no servidor", desenvolvimento,
              u"Informe o erro 1129 ao responsavel pela implantação do sistema");

        // A text alone.
        linha(-642, bd, u"-642 ERRO ao Incluir, ID TABELA CONTA_PARCELA_R NÃO ENCONTRADA");
        // Only the description is set here; Solucao, MensagemUsuario and Fonte must be empty.
        linha(-451, bd, u"-451 Variavel E_ENTREGA_ID esta nula ");
        linha(-343, bd, u"-343 Sessão não validada variáveis  E_USUARIO_ID OU  E_TERMINAL_ID OU E_CHAVE não informadas ");
        linha(-98, bd, u"-098 Diretor não localizado");
        linha(-63, bd, u"-063 Usuário nÃo cadastrado");
        linha(900, bd, u"900 A tarefa de repetir datas não esta recebendo os dados corretos \"periodo\" e \"valor\"");
        linha(1000, bd, u"1000 Erro a variavel DONO ou DONO_ID não foi informada");

        // Several codes sharing a text after their own prefix.
        linha(-640, bd, u"-640 ERRO ao Incluir, ID TABELA CONTA NÃO ENCONTRADA");
        // Each text begins with its own code, though the rest of the text also appears under other
        // codes.
        linha(-595, ndf, u"-595 Não foi possivel ALTERAR, a variável E_REGRA_EMISSOR_ID não é valida!");
        linha(-206, bd, u"-206 Não foi possivel alterar, não foi encontrato a pessoa jurídia");
        linha(-91, bd, u"-091 Nome é obrigatório");
        linha(27, bd, u"027 Erro inesperado no servidor");
        linha(101, ndf, u"101 VARIAVEIS E_USUARIO_ID OU E_TERMINAL_ID OU E_CHAVE É INVALIDA");
        linha(593, concentrador, u"593 Erro inesperado no servidor");
        linha(949, bd, u"949 Não foi possivel Incluir, Campos obrigatorios invalidos Obrigatório");
        linha(1104, bd, u"1104 Erro Ineperado");

        // One code whose text does not follow the prefix rule.
        linha(-552, bd, u" - 552 Descrição é campo obrigatório!");
        // Checked exactly as stored. The prefix may lack the dash rule, gain a digit, or name
        // another code: -164 reads -165 and 584 reads 384.
        linha(-342, bd, u"-342, Essa empresa ou pessoa não pode ser acessada por essa Conexão");
        linha(-168, bd, u"-0168 Já existe em cadastro de Pessoa jurídica com esse CNPJ");
        linha(-164, bd, u"-165 Regra_id campo esta nulo");
        linha(584, bd, u"384 Erro inesperado no servidor");
        linha(978, concentrador, u"Informe o erro 978 Este C.N.P.J não foi localizado");
        linha(1049, bd, u"01049 Erro inesperado no servidor, VARIAVEL E_DONO_ID NULA");
        linha(1073, bd, u"Informe o erro ao Desenvolvimento");
    }

    void entradas()
    {
        QFETCH(int, codigo);
        const TMensagemErro &e = MensagemDoCodigo(codigo);
        QCOMPARE(e.Codigo, codigo);
        QTEST(e.Programa, "programa");
        QTEST(e.Descricao.toString(), "descricao");
        QTEST(e.Solucao.toString(), "solucao");
        QTEST(e.MensagemUsuario.toString(), "mensagemUsuario");
        QTEST(e.Fonte.toString(), "fonte");
        // Retorno is empty in every slot.
        QVERIFY(e.Retorno.isEmpty());
    }

    // Every text of every slot, against the digest taken when the data file was checked line by
    // line against the source list. A slip in any text, code or Programa changes it; a deliberate
    // change of the data must renew it.
    void resumoDaTabelaInteira()
    {
        QCryptographicHash resumo(QCryptographicHash::Sha256);
        for (const TMensagemErro &e : MensagensErro) {
            // Each slot contributes its code and program ordinal, then five texts as UTF-8. A 0x1f
            // byte separates every field, and a newline closes the slot. Without the separators,
            // text moving from one field to the next would hash the same.
            resumo.addData(QByteArray::number(e.Codigo) + '\x1f' + QByteArray::number(int(e.Programa)));
            for (QStringView texto : {e.Retorno, e.Descricao, e.Solucao, e.MensagemUsuario, e.Fonte})
                resumo.addData('\x1f' + texto.toUtf8());
            resumo.addData("\n");
        }
        // The digest is compared as lowercase hex.
        QCOMPARE(resumo.result().toHex(), QByteArray("04271317b2ac3c858c2a87db301838686c520e2980fd8ffc93b0145184bb8596"));
    }

    void nomesDoPrograma()
    {
        // 18 names for ordinals 0 to 17. PrNDF at ordinal 0 is also the program of the empty
        // entry.
        const QStringList nomes = {
            u"PrNDF"_s, u"PrAdministrador"_s, u"PrOperadora"_s, u"PrPDVVirtual"_s, u"PrAssociacaoComercial"_s,
            u"PrSindicatoPublico"_s, u"PrFederacaoPublico"_s, u"PrSindicatoPrivado"_s, u"PrSite"_s, u"PrSMS"_s,
            u"PrConcentrador"_s, u"PrBD_ZUZU"_s, u"PrWebService"_s, u"PrSmartphoneIOS"_s, u"PrSmartphoneANDROID"_s,
            u"PrSmartphoneWINDOWS"_s, u"PrEmissor"_s, u"PrEmpregador"_s};
        // Pins TPrograma to one byte; reordering or inserting enum values breaks the ordinal
        // checks below.
        static_assert(sizeof(TPrograma) == 1);
        for (int ordinal = 0; ordinal < nomes.size(); ++ordinal)
            QCOMPARE(NomePrograma(TPrograma(ordinal)), nomes[ordinal]);
    }
};

QTEST_GUILESS_MAIN(TesteTabela)
#include "tst_tabela.moc"
