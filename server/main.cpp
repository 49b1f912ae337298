// servidor-central: the reference central server of the terminal network.
//   servidor-central [--endereco 127.0.0.1] [--porta 21027] [--banco ARQUIVO.fdb|HOST:CAMINHO] [--programas DIR]
// Creates the database with its schema and sample data when it is missing (embedded, or on a
// Firebird server), opens every connection it needs, then serves until SIGINT or SIGTERM. A
// database that cannot be opened or created is reported on standard error, and the program
// ends with status 1 before it listens.

#include "Banco.h"
#include "Memoria.h"
#include "ParadaPorSinal.h"
#include "Registro.h"
#include "Servidor.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    AlocaBlocosGrandesDoSistema();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("servidor-central"));

    QCommandLineParser linha;
    linha.setApplicationDescription(QStringLiteral("Servidor central de referência da rede de convênios."));
    linha.addHelpOption();
    const QCommandLineOption endereco(QStringLiteral("endereco"), QStringLiteral("Endereço de escuta."),
                                      QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Porta TCP."), QStringLiteral("N"),
                                   QStringLiteral("21027"));
    const QCommandLineOption banco(QStringLiteral("banco"),
                                   QStringLiteral("Banco Firebird: arquivo (modo embarcado) ou host:caminho."),
                                   QStringLiteral("ARQUIVO"), QStringLiteral("servidor-central.fdb"));
    const QCommandLineOption programas(QStringLiteral("programas"),
                                       QStringLiteral("Pasta dos programas dos produtos e da atualização."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption versao(QStringLiteral("versao"),
                                    QStringLiteral("Versão do programa anunciada aos terminais."),
                                    QStringLiteral("VERSAO"), QStringLiteral("2.7"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Usuário do banco."),
                                     QStringLiteral("NOME"), QStringLiteral("SYSDBA"));
    linha.addOptions({endereco, porta, banco, programas, versao, usuario});
    linha.process(app);

    bool portaValida = false;
    const uint numeroPorta = linha.value(porta).toUInt(&portaValida);
    const QHostAddress enderecoEscuta(linha.value(endereco));
    if (!portaValida || numeroPorta > 65535 || enderecoEscuta.isNull()) {
        RegistraEvento(QStringLiteral("endereço ou porta inválidos"));
        return 2;
    }

    // Passwords come from the environment, never from the command line.
    const Banco base(ConfiguracaoBanco{linha.value(banco), linha.value(usuario), qEnvironmentVariable("ISC_PASSWORD"),
                                       qEnvironmentVariable("SERVIDOR_SENHA_RETAGUARDA")});
    if (const std::optional<QString> erro = base.preparaSeFaltar()) {
        RegistraEvento(QStringLiteral("banco indisponível: %1").arg(*erro));
        return 1;
    }

    ConfiguracaoServidor configuracao;
    configuracao.comandos.programas = linha.value(programas);
    configuracao.atendimento.versao = linha.value(versao);
    Servidor servidor(base, configuracao);
    if (!servidor.escuta(enderecoEscuta, quint16(numeroPorta))) {
        RegistraEvento(QStringLiteral("não foi possível servir em %1:%2: %3")
                           .arg(enderecoEscuta.toString())
                           .arg(numeroPorta)
                           .arg(servidor.erro()));
        return 1;
    }
    InstalaParadaPorSinal(&servidor, [&servidor] {
        servidor.para();
        QCoreApplication::quit();
    });
    return app.exec();
}
