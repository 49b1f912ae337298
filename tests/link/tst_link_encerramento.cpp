// The server link while the application ends: a wait in progress gives way instead of spinning in
// event loops that no longer run. Apart from the other link tests because ending the application
// cannot be undone within one process.

#include "Ligacao.h"

#include <QCoreApplication>
#include <QTest>

class TesteEncerramento : public QObject
{
    Q_OBJECT
private slots:
    void atualizacaoDuranteUmPedidoEncerraOPrograma()
    {
        Ligacao l;
        QCOMPARE(l.conecta(), QStringLiteral("CONECTADO"));
        l.par.quandoComecar("TV", respostaSM("2.8"));
        l.par.quandoComecar("TF       4890G_V_P", respostaSF("#!/bin/sh\nexit 0\n"));
        l.janela.aoEncerrar = [] { QCoreApplication::exit(0); };
        // The periodic check waits in Transmite when the update file arrives and the program ends.
        l.tt.Transmite(1, QStringLiteral("ATUALIZAR_SISTEMA"), 90000);
        QCOMPARE(l.janela.encerramentos, 1);
        QCOMPARE(l.janela.executados, QStringList{l.tt.caminhoPrograma(QStringLiteral("tolmo.exe"))});
        QVERIFY(!l.tt.sessao.Transmitindo);
    }
};

QTEST_GUILESS_MAIN(TesteEncerramento)
#include "tst_link_encerramento.moc"
