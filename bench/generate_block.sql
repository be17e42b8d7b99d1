-- One block of the generated documents, after bench/generate.sql: the sales
-- documents @first + 1 .. @first + 2^20 that are within @docs, their history
-- rows, and the purchase documents and invoice preparations of the same
-- numbers within @docs/2 and @docs/10. Each statement commits on its own, so
-- that no transaction, lock set or undo log grows with the whole company.
-- Set @docs and @first (a multiple of 2^20) first.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';
SET SESSION foreign_key_checks = 0;
SET SESSION unique_checks = 0;
SET @clients = (SELECT COUNT(*) FROM Client);

INSERT INTO DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, FlagTrans, CancelAct, TaxCat, NetValue, VatValue)
SELECT n, CONCAT('ΤΔΑ-', n), DATE '2024-01-01' + INTERVAL (n % 365) DAY, 1 + n % @clients, 1 + (n * 7) % 64,
       CASE WHEN n % 3 = 0 THEN 12 ELSE n % 12 END, (n % 7 = 0), (n % 11 = 0),
       CASE WHEN n % 10 < 4 THEN 0 WHEN n % 10 < 7 THEN 1 WHEN n % 10 = 7 THEN 5 WHEN n % 10 = 8 THEN 6 ELSE 3 END,
       (n % 1000) * 1.5, (n % 1000) * 0.36
FROM (SELECT @first + n AS n FROM qor_numbers) b WHERE n <= @docs;

INSERT INTO HistDocHdSal (AA, DocumentAA, ChangeDate, TaxCat, Descr)
SELECT AA, AA, DocDate, TaxCat, 'issued' FROM DocHdSal WHERE AA > @first AND AA <= @first + 1048576;

INSERT INTO InvPrC (AA, ClientAA, PrepDate, TaxCat, Amount)
SELECT n, 1 + n % @clients, DATE '2024-01-01' + INTERVAL (n % 365) DAY,
       CASE WHEN n % 10 < 4 THEN 0 WHEN n % 10 < 7 THEN 1 WHEN n % 10 = 7 THEN 5 WHEN n % 10 = 8 THEN 6 ELSE 3 END,
       (n % 1000) * 2.5
FROM (SELECT @first + n AS n FROM qor_numbers) b WHERE n <= @docs / 10;

INSERT INTO DocHdPur (AA, DocNum, DocDate, SupplierAA, TaxCat, NetValue, VatValue)
SELECT n, CONCAT('ΤΑ-', n), DATE '2024-01-01' + INTERVAL (n % 365) DAY, 1 + n % @clients,
       CASE WHEN n % 10 < 4 THEN 0 WHEN n % 10 < 7 THEN 1 WHEN n % 10 = 7 THEN 5 WHEN n % 10 = 8 THEN 6 ELSE 3 END,
       (n % 1000) * 3.0, (n % 1000) * 0.72
FROM (SELECT @first + n AS n FROM qor_numbers) b WHERE n <= @docs / 2;
