#include "core/models/staff_mobile_module.h"

#include <QTest>

namespace {
StaffMobileModule module(const char *text)
{
    return StaffMobileModule::fromJson(*json::parse(std::string_view(text)));
}
} // namespace

class StaffMobileModuleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsWithDefaults();
    void version_data();
    void version();
    void allows_data();
    void allows();
    void methodFor_data();
    void methodFor();
    void listAndFormDescriptions();
    void members_data();
    void members();
};

void StaffMobileModuleTest::readsWithDefaults()
{
    const StaffMobileModule m = module(R"({"slug":"fichador","screen_type":"fichador_v1",
        "operations":[{"id":"clock","methods":["post","get"]},{"methods":["GET"]},"x",{"id":"list","methods":"GET"}],
        "ui":"none"})");
    QCOMPARE(m.slug, QStringLiteral("fichador"));
    QCOMPARE(m.title, QStringLiteral("Módulo"));
    QCOMPARE(m.icon, QStringLiteral("extension"));
    QCOMPARE(m.version, qint64(1));
    QCOMPARE(m.operations.size(), size_t(2));
    QCOMPARE(m.operations[0].methods, QStringList({"POST", "GET"}));
    QVERIFY(m.operations[1].methods.isEmpty());
    QVERIFY(!m.list && !m.form);
    const StaffMobileModule titled = module(R"({"title":"","icon":null})");
    QCOMPARE(titled.title, QString());
    QCOMPARE(titled.icon, QStringLiteral("extension"));
}

void StaffMobileModuleTest::version_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number") << R"({"version":3})" << qint64(3);
    QTest::newRow("text") << R"({"version":"2"})" << qint64(2);
    QTest::newRow("words") << R"({"version":"dos"})" << qint64(1);
    QTest::newRow("real") << R"({"version":2.0})" << qint64(1);
    QTest::newRow("missing") << R"({})" << qint64(1);
}

void StaffMobileModuleTest::version()
{
    QFETCH(QString, document);
    QFETCH(qint64, expected);
    QCOMPARE(StaffMobileModule::fromJson(*json::parse(document)).version, expected);
}

void StaffMobileModuleTest::allows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("expected");
    QTest::newRow("listed") << "save" << "POST" << true;
    QTest::newRow("lower-case asked") << "save" << "post" << true;
    QTest::newRow("not listed") << "save" << "DELETE" << false;
    QTest::newRow("other operation") << "list" << "POST" << false;
    QTest::newRow("id is exact") << "Save" << "POST" << false;
}

void StaffMobileModuleTest::allows()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(bool, expected);
    const StaffMobileModule m = module(R"({"operations":[{"id":"save","methods":["post","patch"]},{"id":"list","methods":["GET"]}]})");
    QCOMPARE(m.allows(operation, method), expected);
    QVERIFY(!module("{}").allows(operation, method));
}

void StaffMobileModuleTest::methodFor_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected"); // "-" for none
    QTest::newRow("GET and PATCH") << "a" << "PATCH";
    QTest::newRow("PUT and POST") << "b" << "POST";
    QTest::newRow("only GET") << "c" << "GET";
    QTest::newRow("no methods") << "d" << "-";
    QTest::newRow("unknown id") << "zz" << "-";
}

void StaffMobileModuleTest::methodFor()
{
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    const StaffMobileModule m = module(R"({"operations":[{"id":"a","methods":["GET","patch"]},
        {"id":"b","methods":["PUT","POST"]},{"id":"c","methods":["get"]},{"id":"d"},{"id":"a","methods":["POST"]}]})");
    QCOMPARE(m.methodFor(operation).value_or(QStringLiteral("-")), expected);
}

void StaffMobileModuleTest::listAndFormDescriptions()
{
    const StaffMobileModule m = module(R"({"ui":{"list":{"operation":"list","subtitle_fields":["a",2],"empty_label":"",
        "columns":[{"key":"name","label":"Nombre"},{"label":"sin clave"}]},
        "form":{"save_operation":"save","fields":[{"key":"name","required":"true"},{"key":"kind","type":"select",
        "required":true,"options":[{"value":"a","label":"A"},{"value":"b"},7]},{"label":"sin clave"}]}}})");
    QVERIFY(m.list && m.form);
    QCOMPARE(m.list->itemId, QStringLiteral("id"));
    QCOMPARE(m.list->emptyLabel, QString());
    QCOMPARE(m.list->subtitleFields, QStringList({"a", "2"}));
    QCOMPARE(m.list->columns.size(), size_t(1));
    QCOMPARE(m.form->submitLabel, QStringLiteral("Guardar"));
    QCOMPARE(m.form->fields.size(), size_t(2));
    QCOMPARE(m.form->fields[0].type, QStringLiteral("text"));
    QVERIFY(!m.form->fields[0].required);
    QVERIFY(m.form->fields[1].required);
    QCOMPARE(m.form->fields[1].options.size(), size_t(2));
    QCOMPARE(m.form->fields[1].options[1].label, QString());
    QCOMPARE(module(R"({"ui":{"list":{}}})").list->emptyLabel, QStringLiteral("No hay registros."));
}

void StaffMobileModuleTest::members_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::newRow("full") << R"({"id":"7","name":"  Ana ","email":" ana@a.es "})" << qint64(7) << "Ana" << "ana@a.es";
    QTest::newRow("no name") << R"({"id":3})" << qint64(3) << "Usuario" << "";
    QTest::newRow("empty name") << R"({"id":3,"name":""})" << qint64(3) << "" << "";
    QTest::newRow("no id") << R"({"name":"X"})" << qint64(0) << "X" << "";
}

void StaffMobileModuleTest::members()
{
    QFETCH(QString, document);
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QFETCH(QString, email);
    const StaffMember member = StaffMember::fromJson(*json::parse(document));
    QCOMPARE(member.id, id);
    QCOMPARE(member.name, name);
    QCOMPARE(member.email, email);
}

QTEST_GUILESS_MAIN(StaffMobileModuleTest)
#include "staff_mobile_module_test.moc"
