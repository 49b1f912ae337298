// The link list: cursor rules and the promotion of the address that last connected.

#include "ConjuntoDados.h"
#include "ListaLinks.h"

#include <QTest>

namespace {

// Adds the entries out of priority order, C(3) then A(1) then B(2). The check in cursor shows that
// the list keeps them sorted by ascending priority.
ListaLinks abc()
{
    ListaLinks lista;
    lista.acrescenta({3, QStringLiteral("C")});
    lista.acrescenta({1, QStringLiteral("A")});
    lista.acrescenta({2, QStringLiteral("B")});
    return lista;
}

// Renders the list in its own order as "ip(priority)" joined by spaces, so one string comparison
// checks both the order and every priority.
QString descreve(const ListaLinks &lista)
{
    QStringList partes;
    for (const Link &l : lista.links())
        partes << l.ip + u'(' + QString::number(l.prioridade) + u')';
    return partes.join(u' ');
}

} // namespace

class TesteListaLinks : public QObject
{
    Q_OBJECT
private slots:
    void cursor()
    {
        ListaLinks vazia;
        // On an empty list, primeiro already leaves the cursor at the end.
        vazia.primeiro();
        QVERIFY(vazia.fim());

        ListaLinks lista = abc();
        QCOMPARE(descreve(lista), QStringLiteral("A(1) B(2) C(3)"));
        lista.primeiro();
        QVERIFY(!lista.fim());
        // Moving back from the first entry keeps the cursor on A instead of leaving the list.
        lista.anterior();
        QCOMPARE(lista.atual().ip, QStringLiteral("A"));
        lista.proximo();
        lista.proximo();
        QVERIFY(!lista.fim());
        // The third advance from A goes past the last entry. fim turns true, yet atual still
        // reports C.
        lista.proximo();
        QVERIFY(lista.fim());
        QCOMPARE(lista.atual().ip, QStringLiteral("C"));
    }

    void promocao_data()
    {
        QTest::addColumn<int>("avancos");
        QTest::addColumn<QString>("depois");
        // The error event advances past each failed address; the connection then promotes the
        // entry before the cursor.
        QTest::newRow("cursor no primeiro: o primeiro e promovido") << 0 << "A(-1) B(2) C(3)";
        // Promotion negates the priority of the entry before the cursor and moves it to the front.
        // Here two advances put the cursor on C, so B(2) becomes B(-2).
        QTest::newRow("ligou em B apos falha em A") << 2 << "B(-2) A(1) C(3)";
        // Three advances go past the end while atual stays on C, so the entry promoted is still B,
        // as with two advances.
        QTest::newRow("ligou em C, o ultimo: B e promovido") << 3 << "B(-2) A(1) C(3)";
    }

    void promocao()
    {
        QFETCH(int, avancos);
        QFETCH(QString, depois);
        ListaLinks lista = abc();
        lista.primeiro();
        for (int i = 0; i < avancos; ++i)
            lista.proximo();
        lista.promove();
        QCOMPARE(descreve(lista), depois);
        // After promotion, the cursor rests on the promoted entry at the front.
        QCOMPARE(lista.atual().ip, lista.links().front().ip);
    }

    // Promoting a second entry turns the first one's negated priority back to positive, so only
    // the newest promotion stays negative here.
    void promocaoDevolveOPositivoAosOutros()
    {
        ListaLinks lista = abc();
        lista.primeiro();
        lista.proximo();
        lista.proximo();
        lista.promove(); // B(-2) A(1) C(3)
        lista.primeiro();
        lista.proximo();
        lista.proximo();
        lista.promove(); // the entry before the cursor is A; B gets its 2 back
        QCOMPARE(descreve(lista), QStringLiteral("A(-1) B(2) C(3)"));
    }

    void comoConjuntoDados()
    {
        ConjuntoDados dados = abc().comoConjuntoDados();
        QCOMPARE(dados.quantidadeLinhas(), 3);
        dados.primeiro();
        // The column names are given in different case (PRIORIDADE, ip). The priority comes back
        // as text.
        QCOMPARE(dados.texto(u"PRIORIDADE"), QStringLiteral("1"));
        QCOMPARE(dados.texto(u"ip"), QStringLiteral("A"));
    }
};

QTEST_GUILESS_MAIN(TesteListaLinks)
#include "tst_lista_links.moc"
