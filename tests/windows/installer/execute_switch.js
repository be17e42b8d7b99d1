// The installed add-in seen by a script client: the class created by its
// programmatic identifier, and one restore switch on a host that records the
// statements it is given. One line per check.
var failed = 0;
function check(name, passed, detail) {
  if (passed) WScript.Echo("ok - " + name);
  else { failed++; WScript.Echo("not ok - " + name + (detail ? ": " + detail : "")); }
}

function main() {
  var o;
  try { o = new ActiveXObject("QorERPSwitchTAXCategory.clsMain"); } catch (e) { o = null; }
  check("QorERPSwitchTAXCategory.clsMain is created by its ProgID", o !== null);
  if (o === null) return;

  var log = [];
  var session = { SessionLevel: 503, IsAdmin: -1, DatabaseKind: 30 };
  var locked = {
    Session: session,
    ExecuteSql: function (sql) { log.push(sql); return 0; }
  };
  var r = o.ExecuteSwitch(5, 0, 0, 10, locked, "");
  check("ExecuteSwitch returns 0", r === 0, "r=" + r);
  check("ExecuteSwitch sends its 16 statements, the first one parks category 0 in 10",
        log.length === 16 && log[0] === "update InvVat set TaxCat = 10 where TaxCat = 0",
        log.length + " statements: " + log.join(" | "));
}

try { main(); } catch (e) { failed++; WScript.Echo("not ok - script raised: " + e.message); }
WScript.Quit(failed);
