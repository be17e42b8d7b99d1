' Late-bound client in VBScript: VBScript passes every variable as a variant
' by reference, so this checks that typed by-reference parameters accept
' them and write back (szErrorString read after the call). The host objects
' are VBScript classes, which answer IDispatchEx only.
Option Explicit

Dim failed
failed = 0

Sub Check(name, passed, detail)
    If passed Then
        WScript.Echo "ok - vbs: " & name
    Else
        failed = failed + 1
        WScript.Echo "not ok - vbs: " & name & ": " & detail
    End If
End Sub

' The expected Greek texts come from a UTF-16 file (argument 1), one per
' line, because this engine lacks ChrW and reads scripts in the ANSI page only.
Function ExpectedTexts(path)
    Dim fso, f, lines(1)
    Set fso = CreateObject("Scripting.FileSystemObject")
    Set f = fso.OpenTextFile(path, 1, False, -1)
    lines(0) = f.ReadLine
    lines(1) = f.ReadLine
    f.Close
    ExpectedTexts = lines
End Function

Class Session
    Public SessionLevel
    Public IsAdmin
    Public DatabaseKind
    Public Dictionary
    Public Function OpenDataSet(a, b, c, d, e)
        Set OpenDataSet = Nothing
    End Function
    Public Function OpenQuery(a, b)
        Set OpenQuery = Nothing
    End Function
    Public Function ExecuteSql(sql, params, other, outValue)
        ExecuteSql = 0
    End Function
End Class

Class LockedObject
    Public Log
    Public Count
    Public FailAt
    Public RaiseAt
    Public FirstRate
    Public RateLowerBound
    Private mySession
    Public Sub Init(s)
        Set mySession = s
        Log = ""
        Count = 0
        FailAt = -1
        RaiseAt = -1
        FirstRate = Empty
    End Sub
    Public Property Get Session
        Set Session = mySession
    End Property
    Public Function ExecuteSql(sql, params, other, outValue)
        If Count = RaiseAt Then Err.Raise 5000, "host", "Deadlock victim"
        Log = Log & sql & "|"
        If IsArray(params) And IsEmpty(FirstRate) Then
            FirstRate = params(0)
            RateLowerBound = LBound(params)
        End If
        If Count = FailAt Then ExecuteSql = 547 Else ExecuteSql = 0
        Count = Count + 1
    End Function
End Class

Function NewSession(kind)
    Dim s
    Set s = New Session
    s.SessionLevel = 503
    s.IsAdmin = -1
    s.DatabaseKind = kind
    Set NewSession = s
End Function

Function NewLocked(kind)
    Dim l
    Set l = New LockedObject
    l.Init NewSession(kind)
    Set NewLocked = l
End Function

Dim o, locked, a, b, c, d, errText, r, rates
Set o = CreateObject("QorERPSwitchTAXCategory.clsMain")
Dim kDocHdPur, kClient, expected
expected = ExpectedTexts(WScript.Arguments(0))
kDocHdPur = expected(0)
kClient = expected(1)
Check "the expected texts are Greek", Len(kDocHdPur) = 74 And InStr(kDocHdPur, "DocHdPur") = 37, Len(kDocHdPur)

' Variables by reference: codes, the locked object and the error text.
Set locked = NewLocked(30)
a = 5 : b = 0 : c = 0 : d = 10 : errText = "before"
r = o.ExecuteSwitch(a, b, c, d, locked, errText)
Check "ExecuteSwitch accepts variables by reference", r = 0 And locked.Count = 16, "r=" & r & " count=" & locked.Count
Check "szErrorString is written back to the variable", errText = kDocHdPur, "got <" & errText & ">"
Check "the statements arrive through IDispatchEx", _
      Left(locked.Log, 48) = "update InvVat set TaxCat = 10 where TaxCat = 0|u", Left(locked.Log, 60)

Set locked = NewLocked(30)
locked.FailAt = 2
errText = ""
r = o.ExecuteSwitch(a, b, c, d, locked, errText)
Check "a failing status comes back with the failing table's text", r = 547 And errText = kClient, _
      "r=" & r & " <" & errText & ">"

Set locked = NewLocked(1)
rates = Array(24, 0, 6.5)
c = 0 : d = 10 : errText = ""
r = o.ExecuteTaxTransfer(rates, c, d, locked, errText)
Check "ExecuteTaxTransfer with a VBScript array by reference", r = 0 And locked.Count = 8 And errText = kDocHdPur, _
      "r=" & r & " count=" & locked.Count
Check "the rate reaches the host as an array from 0", locked.FirstRate = 24 And locked.RateLowerBound = 0, _
      "rate=" & locked.FirstRate

Set locked = NewLocked(30)
locked.RaiseAt = 0
On Error Resume Next
r = o.ExecuteSwitch(a, b, c, d, locked, errText)
Dim number, description
number = Err.Number : description = Err.Description
Err.Clear
On Error GoTo 0
' Wine's VBScript raises to an external caller with the number only, no text.
Check "a failure the host raises reaches the caller as its error number", number = 5000 And locked.Count = 0, _
      number & " " & description

Dim nothingObject
Set nothingObject = Nothing
On Error Resume Next
r = o.ExecuteSwitch(a, b, c, d, nothingObject, errText)
number = Err.Number : description = Err.Description
Err.Clear
On Error GoTo 0
Check "Nothing as pLockedObj is an error, not a crash", number <> 0 And Len(description) > 0, Hex(number)

' Nothing fails only where the object is used: what the engine decides
' without it comes back as a status.
a = 3 : b = 3 : c = 3 : d = 10 : errText = ""
On Error Resume Next
r = o.ExecuteSwitch(a, b, c, d, nothingObject, errText)
number = Err.Number
Err.Clear
On Error GoTo 0
Check "Nothing as pLockedObj with newCat = oldCat runs nothing and returns 0", _
      number = 0 And r = 0 And errText = kDocHdPur, Hex(number) & " r=" & r
a = -1 : b = 0 : c = 0 : d = 10 : r = 0
On Error Resume Next
r = o.ExecuteSwitch(a, b, c, d, nothingObject, errText)
number = Err.Number
Err.Clear
On Error GoTo 0
Check "Nothing as pLockedObj with a code below 0 returns the refusal", number = 0 And r = -32001, _
      Hex(number) & " r=" & r

Dim s
Set s = NewSession(30)
Set o.m_Session = s
Check "Set m_Session and read it back", o.m_Session Is s, "another object"

WScript.Quit failed
