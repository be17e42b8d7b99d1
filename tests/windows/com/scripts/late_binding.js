// Late-bound client in JScript: every member of clsMain through IDispatch,
// with script objects playing the host. One line per check.
var failed = 0;
function check(name, passed, detail) {
  if (passed) WScript.Echo("ok - js: " + name);
  else { failed++; WScript.Echo("not ok - js: " + name + (detail ? ": " + detail : "")); }
}

var COND = "(UpdCost=1 or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or " +
           "(StockAction<>0 and (UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))";

function describeParams(params) {
  if (params === null) return "";
  var block = new VBArray(params);
  return " [lb=" + block.lbound(1) + ":" + block.toArray().join(";") + "]";
}

function makeHost(kind, failAt, failWith) {
  var host = { log: [] };
  host.session = {
    SessionLevel: 503, IsAdmin: -1, DatabaseKind: kind,
    OpenDataSet: function () { throw new Error("not expected"); },
    OpenQuery: function () { throw new Error("not expected"); },
    Dictionary: null,
    ExecuteSql: function () { throw new Error("not expected"); }
  };
  host.locked = {
    Session: host.session,
    ExecuteSql: function (sql, params, none, out) {
      host.log.push(sql + describeParams(params));
      if (host.log.length - 1 === failAt) {
        if (failWith) throw new Error(failWith);
        return 547;
      }
      return 0;
    }
  };
  return host;
}

function sameList(actual, expected) {
  if (actual.length !== expected.length) return "got " + actual.length + " statements: " + actual.join(" | ");
  for (var i = 0; i < expected.length; i++)
    if (actual[i] !== expected[i]) return "statement " + i + " is <" + actual[i] + "> not <" + expected[i] + ">";
  return "";
}

function errorOf(f) {
  try { f(); } catch (e) { return e; }
  return null;
}

function main() {
var o = new ActiveXObject("QorERPSwitchTAXCategory.clsMain");

// ExecuteSwitch, restore case: 5 -> 0, 0 -> 10.
(function () {
  var host = makeHost(30, -1);
  var r = o.ExecuteSwitch(5, 0, 0, 10, host.locked, "");
  var tables = [["InvVat", "TaxCat"], ["Client", "TaxCat"], ["Supplier", "TaxCat"], ["HistDocHdSal", "TaxCat"],
                ["InvPrC", "TaxCat"], ["DocHdSal", "TaxCat"], ["APMdlAcs", "TaxCategory"], ["DocHdPur", "TaxCat"]];
  var expected = [];
  for (var i = 0; i < tables.length; i++) {
    var t = tables[i][0], c = tables[i][1];
    expected.push("update " + t + " set " + c + " = 10 where " + c + " = 0");
    expected.push("update " + t + " set " + c + " = 0 where " + c + " = 5");
  }
  var diff = sameList(host.log, expected);
  check("ExecuteSwitch returns 0 and sends its 16 statements to the letter", r === 0 && diff === "", "r=" + r + " " + diff);
})();

(function () {
  var host = makeHost(30, 2);
  var r = o.ExecuteSwitch(5, 0, 0, 10, host.locked, "");
  check("ExecuteSwitch stops at the first failing status", r === 547 && host.log.length === 3, "r=" + r);
})();

function transferExpected(oracle) {
  var sel = " tbl.TaxCat=0 and " + COND;
  var list = ["insert into InvVat(VATCtgr, VATVal, TaxCat) select VATCtgr, VatVal, 10 from InvVat where TaxCat=0",
              "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=0 [lb=0:24]",
              "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=2 [lb=0:6.5]"];
  if (oracle) {
    list.push("update HistDocHdSal set HistDocHdSal.TaxCat=10 where exists(select 1 from DocHdSal tbl,DocParam where " +
              "HistDocHdSal.DocumentAA=tbl.AA and tbl.ParamsCode = DocParam.Code and " + sel + ")");
  } else {
    list.push("update HistDocHdSal set HistDocHdSal.TaxCat=10 from HistDocHdSal inner join dochdsal tbl on " +
              "HistDocHdSal.DocumentAA=tbl.AA  inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where " + sel);
  }
  list.push("update InvPrC set TaxCat = 10 where TaxCat = 0");
  if (oracle) {
    list.push("update DocHdSal tbl set tbl.TaxCat=10 where exists(select 1 from DocParam where " +
              "tbl.ParamsCode = DocParam.Code and " + sel + ")");
  } else {
    list.push("update DocHdSal set DocHdSal.TaxCat=10 from DocHdSal tbl  inner JOIN DocParam ON " +
              "tbl.ParamsCode = DocParam.Code where " + sel);
  }
  list.push("insert into APMdlAcs(PostModelID, AccTypeAA, AccModelID, TaxCategory, AccountCode) select " +
            "PostModelID, AccTypeAA, AccModelID, 10, AccountCode from APMdlAcs where TaxCategory=0");
  list.push("update DocHdPur set TaxCat = 10 where TaxCat = 0");
  return list;
}

var dialects = [[30, true, "Oracle"], [1, false, "SQL Server"]];
for (var d = 0; d < dialects.length; d++) {
  var host = makeHost(dialects[d][0], -1);
  var r = o.ExecuteTaxTransfer([24, 0, 6.5], 0, 10, host.locked, "");
  var diff = sameList(host.log, transferExpected(dialects[d][1]));
  check("ExecuteTaxTransfer, " + dialects[d][2] + " forms, to the letter with the bound rates",
        r === 0 && diff === "", "r=" + r + " " + diff);
}

// Inside a run the session is asked only what the run needs: DatabaseKind.
(function () {
  var host = makeHost(1, -1);
  host.locked.Session = { DatabaseKind: 1 };
  var r;
  var e = errorOf(function () { r = o.ExecuteTaxTransfer([24, 0, 6.5], 0, 10, host.locked, ""); });
  var diff = sameList(host.log, transferExpected(false));
  check("ExecuteTaxTransfer through a session that answers only DatabaseKind", e === null && r === 0 && diff === "",
        e ? e.description : "r=" + r + " " + diff);
})();

// A failure the host raises fails the call and ends the run. (Wine's JScript
// hands a thrown error over as a bare E_FAIL, so its text is checked from the
// compiled client and from VBScript.)
(function () {
  var host = makeHost(30, 0, "Deadlock victim");
  var e = errorOf(function () { o.ExecuteSwitch(5, 0, 0, 10, host.locked, ""); });
  check("a host failure fails the call and runs nothing after it", e !== null && host.log.length === 1,
        e ? e.description : "no error");
})();

var bad = [
  ["an array of texts as the rates", function (h) { o.ExecuteTaxTransfer(["a", "b"], 0, 10, h.locked, ""); }],
  ["a text as the rates", function (h) { o.ExecuteTaxTransfer("23", 0, 10, h.locked, ""); }],
  ["a text as a category code", function (h) { o.ExecuteSwitch("x", 0, 0, 10, h.locked, ""); }],
  ["missing arguments", function (h) { o.ExecuteSwitch(5, 0); }],
  ["a number as pLockedObj", function (h) { o.ExecuteSwitch(5, 0, 0, 10, 42, ""); }]
];
for (var b = 0; b < bad.length; b++) {
  var h = makeHost(30, -1);
  var e = errorOf(function () { bad[b][1](h); });
  check("refused with an error and no statement: " + bad[b][0], e !== null && h.log.length === 0,
        e ? "" : "no error");
}

// m_Session: put by reference, get.
(function () {
  var host = makeHost(30, -1);
  o.m_Session = host.session;
  check("m_Session put and get", o.m_Session === host.session);
  var e = errorOf(function () { o.m_Session = host.locked; });
  check("m_Session refuses an object that is not a session", e !== null);
})();

}

// A script error would otherwise end the run without a word.
try { main(); check("the script ran to its end", true); }
catch (e) { check("the script ran to its end", false, e.number + " " + e.description); }
WScript.Quit(failed);
