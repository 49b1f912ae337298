// The number, date and field renderings of the payroll files, the output paths and the choice of
// generator.

#include "ArquivoFolha.h"
#include "Geradores.h"
#include "Renderizacao.h"

#include <QLocale>
#include <QTest>

// Each slot named x_data fills the columns that the slot x reads with QFETCH and QTEST, so one
// test body runs once per row.
class TesteRenderizacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The files use the Brazilian forms whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void arredonda_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("arredondado");
        QTest::newRow("meio centavo para cima") << 0.005 << 0.01;
        // The double nearest 1.005 lies just below it, so expecting 1.01 requires Arredonda to
        // round the decimal value that was written rather than the stored binary one; the negative
        // row shows halves go away from zero.
        QTest::newRow("1,005 representado abaixo") << 1.005 << 1.01;
        QTest::newRow("2,675") << 2.675 << 2.68;
        QTest::newRow("negativo para longe do zero") << -0.005 << -0.01;
        QTest::newRow("abaixo do meio") << 1.0049 << 1.0;
        QTest::newRow("inteiro") << 7.0 << 7.0;
    }
    void arredonda()
    {
        QFETCH(double, valor);
        QTEST(Arredonda(valor), "arredondado");
    }

    void renderizacoes_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("d_ponto");
        QTest::addColumn<QString>("d_virgula");
        QTest::addColumn<QString>("cd");
        QTest::addColumn<QString>("cn");
        // Worked row: "1234,5" gains a second decimal, so D gives 1234.50 or 1234,50 by separator,
        // and CD and CN drop the separator to give 123450.
        QTest::newRow("1234,5") << "1234,5" << "1234.50" << "1234,50" << "123450" << "123450";
        // CD keeps at least three digits (000 for zero, 001 for half a cent) while CN drops
        // leading zeros (0, 1); both drop the sign, as the negativo row shows.
        QTest::newRow("zero") << "0" << "0.00" << "0,00" << "000" << "0";
        QTest::newRow("negativo") << "-7" << "-7.00" << "-7,00" << "700" << "700";
        QTest::newRow("meio centavo") << "0,005" << "0.01" << "0,01" << "001" << "1";
        QTest::newRow("cinquenta centavos") << "0,5" << "0.50" << "0,50" << "050" << "50";
        QTest::newRow("milhares") << "1234567,891" << "1234567.89" << "1234567,89" << "123456789" << "123456789";
        // An empty value renders as zero in every form.
        QTest::newRow("vazio") << "" << "0.00" << "0,00" << "000" << "0";
    }
    void renderizacoes()
    {
        QFETCH(QString, valor);
        QTEST(D(u".", valor), "d_ponto");
        // FormataDecimal without the currency flag must equal D with the same separator.
        QTEST(FormataDecimal(false, u".", valor), "d_ponto");
        QTEST(D(u",", valor), "d_virgula");
        QTEST(CD(valor), "cd");
        QTEST(CN(valor), "cn");
    }

    void formataDecimalEmMoeda()
    {
        // In currency form the output uses point grouping and a comma decimal whatever separator
        // is passed, and a minus sign goes before "R$".
        QCOMPARE(FormataDecimal(true, u",", u"1234,5"), QStringLiteral("R$ 1.234,50"));
        QCOMPARE(FormataDecimal(true, u".", u"-1234567,891"), QStringLiteral("-R$ 1.234.567,89"));
        QCOMPARE(FormataDecimal(true, u",", u"0,5"), QStringLiteral("R$ 0,50"));
    }

    void geral()
    {
        // G writes no trailing zeros and uses a comma decimal; 0.1 + 0.2, which is not exactly 0.3
        // as a double, still renders as "0,3".
        QCOMPARE(G(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(G(3), QStringLiteral("3"));
        QCOMPARE(G(0.1 + 0.2), QStringLiteral("0,3"));
    }

    void campos_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("R completa com zeros") << R(6, u'0', u"123") << "000123";
        // R pads on the left and, when the text is too long, keeps its leftmost characters; L pads
        // on the right and also keeps the leftmost ones.
        QTest::newRow("R corta um texto longo") << R(6, u'0', u"1234567") << "123456";
        QTest::newRow("L completa à direita") << L(11, u'0', u"123456789") << "12345678900";
        QTest::newRow("L corta um nome longo") << L(4, u' ', u"MARIA") << "MARI";
        QTest::newRow("valor que cabe") << RValor(6, u'0', u"12.50") << "012.50";
        // Given only nine characters, MascaraCpf shows the missing leading positions as spaces, so
        // a full CPF needs R to zero-pad it to eleven first.
        QTest::newRow("CPF completo") << MascaraCpf(R(11, u'0', u"123456789")) << "001.234.567-89";
        QTest::newRow("CPF com dígitos faltando") << MascaraCpf(u"123456789") << "  1.234.567-89";
        QTest::newRow("data curta") << DataCurta(QDate(2021, 8, 23)) << "23/08/2021";
        // DataDe takes a dd/MM/yyyy string or a QDateTime, and in the second case the time of day
        // is dropped.
        QTest::newRow("dígitos da data") << DigitosData(DataDe(QStringLiteral("05/09/2021"))) << "05092021";
        QTest::newRow("data de um momento") << DataCurta(DataDe(QDateTime(QDate(2021, 8, 20), QTime(9, 5)))) << "20/08/2021";
        // Aspas wraps the text in single quotes and doubles each quote inside it.
        QTest::newRow("aspas dobradas") << Aspas(u"D'AVILA") << "'D''AVILA'";
    }
    void campos()
    {
        QFETCH(QString, campo);
        QTEST(campo, "esperado");
    }

    void valorQueNaoCabeNaoECortado()
    {
        // 1234.50 in six characters would be "1234.5": a wrong deduction, so it is refused.
        try {
            // D renders "1234,5" as 1234.50, which is seven characters, one more than the width of
            // six.
            RValor(6, u'0', D(u".", u"1234,5"));
            QFAIL("o valor foi cortado");
        } catch (const ValorNaoCabe &e) {
            // The exception carries the rendered value and the width that refused it.
            QCOMPARE(e.valor, QStringLiteral("1234.50"));
            QCOMPARE(e.largura, 6);
        }
    }

    void caminhos_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("caminho");
        QTest::newRow("nome simples") << "/tmp/saida/" << "Convenio.TXT" << "/tmp/saida/Convenio.TXT";
        // Backslashes in the name become forward slashes, a leading separator is not doubled, a
        // folder without a trailing separator gets one, and a Windows folder's backslashes are
        // converted too.
        QTest::newRow("nome com pasta") << "/tmp/saida/" << "Farmacia\\FPARQ07.TXT" << "/tmp/saida/Farmacia/FPARQ07.TXT";
        QTest::newRow("nome que começa com barra") << "/tmp/saida/" << "\\REMESSA.TXT" << "/tmp/saida/REMESSA.TXT";
        QTest::newRow("pasta sem barra no fim") << "/tmp/saida" << "\\REMESSA.TXT" << "/tmp/saida/REMESSA.TXT";
        QTest::newRow("pasta do Windows") << "C:\\Folha\\" << "Convenio.txt" << "C:/Folha/Convenio.txt";
    }
    void caminhos()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, nome);
        QTEST(CaminhoSaida(pasta, nome), "caminho");
    }

    void nomeDePastaFicaNaPasta()
    {
        // Slashes and backslashes become underscores; a name that is only ".." becomes "__", dots
        // inside a longer name stay, and apostrophes are kept.
        QCOMPARE(NomeDePasta(QStringLiteral("Supermercados Alfa S/A")), QStringLiteral("Supermercados Alfa S_A"));
        QCOMPARE(NomeDePasta(QStringLiteral("..")), QStringLiteral("__"));
        QCOMPARE(NomeDePasta(QStringLiteral("..\\..\\sistema")), QStringLiteral(".._.._sistema"));
        QCOMPARE(NomeDePasta(QStringLiteral("D'AVILA FARMA")), QStringLiteral("D'AVILA FARMA"));
    }

    void escolha_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("firma");
        QTest::addColumn<void *>("gerador");
        // QTest columns need a registered type, so generator function pointers are compared as
        // void*; a null entry means no generator exists for that layout and firm.
        const auto g = [](Gerador gerador) { return reinterpret_cast<void *>(gerador); };
        QTest::newRow("layout 99, empresa 126") << 99 << "126" << g(CabecalhoDetalheRodape);
        // Firm 126 takes precedence over layouts 99 and 16 but not over layout 3, and in the next
        // row layout 17 takes precedence over firm 1071.
        QTest::newRow("layout 16, empresa 126") << 16 << "126" << g(CabecalhoDetalheRodape);
        QTest::newRow("layout 3, empresa 126") << 3 << "126" << g(Layout3);
        QTest::newRow("layout 17 antes da empresa") << 17 << "1071" << g(Layout17);
        QTest::newRow("layout 16 de outra empresa") << 16 << "42" << g(Layout16);
        QTest::newRow("layout 0 sem formato") << 0 << "42" << g(nullptr);
        QTest::newRow("layout 26 sem formato") << 26 << "42" << g(nullptr);
        QTest::newRow("farmácia e mercado") << 0 << "7040" << g(FarmaciaEMercado);
        QTest::newRow("pastas, 91") << 0 << "91" << g(PastasFarmaciaSupermercado);
        QTest::newRow("pastas, 94") << 25 << "94" << g(PastasFarmaciaSupermercado);
        QTest::newRow("95 não tem pastas") << 0 << "95" << g(nullptr);
        QTest::newRow("remessa 1072") << 0 << "1072" << g(RemessaPorConvenio);
        QTest::newRow("591") << 0 << "591" << g(MatriculaEValor);
        QTest::newRow("258") << 0 << "258" << g(RegistrosDatados);
        QTest::newRow("1131") << 0 << "1131" << g(ValoresSeparadosPorVirgula);
        QTest::newRow("1963") << 0 << "1963" << g(CpfEValor);
        // With layout 1 a non-numeric firm code returns Layout1 without error, while with layout
        // 16 the code is converted and fails.
        QTest::newRow("layout 1 com código não numérico") << 1 << "abc" << g(Layout1);
    }
    void escolha()
    {
        QFETCH(int, layout);
        QFETCH(QString, firma);
        QTEST(reinterpret_cast<void *>(EscolheGerador(layout, firma)), "gerador");
    }

    void codigoNaoNumericoParaNaEscolhaDasEmpresas()
    {
        try {
            // The failed conversion surfaces as a Parada whose error notice names the offending
            // code.
            EscolheGerador(16, QStringLiteral("abc"));
            QFAIL("sem erro de conversão");
        } catch (const Parada &parada) {
            QVERIFY(parada.aviso);
            QCOMPARE(parada.aviso->titulo, QStringLiteral("Orbita"));
            QCOMPARE(parada.aviso->icone, IconeAviso::Erro);
            QVERIFY(parada.aviso->texto.contains(u"abc"));
        }
    }
};

QTEST_GUILESS_MAIN(TesteRenderizacao)
#include "tst_renderizacao.moc"
