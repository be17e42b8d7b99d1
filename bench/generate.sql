-- Benchmark data, generated inside the server into a database that holds
-- the host schema: the parts that do not grow with the documents, and
-- qor_numbers (1 .. 2^20), which bench/generate_block.sql then reads once per
-- block of 2^20 documents. The categories spread over every branch of the
-- document state, so that each statement of the new-rate procedure and of
-- the restore moves a real share of the rows. Set @docs and @items first
-- (each of @items and @docs/100 at most 2^20); bench/generate.sh runs the
-- whole generation.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';
SET SESSION foreign_key_checks = 0;
SET SESSION unique_checks = 0;

-- 1 .. 2^20 by doubling.
CREATE TABLE qor_numbers (n int NOT NULL PRIMARY KEY) ENGINE=InnoDB;
INSERT INTO qor_numbers VALUES (1);
INSERT INTO qor_numbers SELECT n + 1 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 2 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 4 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 8 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 16 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 32 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 64 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 128 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 256 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 512 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 1024 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 2048 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 4096 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 8192 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 16384 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 32768 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 65536 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 131072 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 262144 FROM qor_numbers;
INSERT INTO qor_numbers SELECT n + 524288 FROM qor_numbers;

-- Tax category of row n: 40% normal (0), 30% reduced (1), 10% each of the
-- prepared new-rate categories 5 and 6, 10% exempt (3).
-- (case n % 10 when 0..3 then 0 when 4..6 then 1 when 7 then 5 when 8 then 6 else 3)

INSERT INTO InvVat (VATCtgr, VATVal, TaxCat)
SELECT v.n - 1, CASE v.n WHEN 1 THEN 24 WHEN 2 THEN 13 WHEN 3 THEN 6 ELSE 0 END, c.cat
FROM qor_numbers v
CROSS JOIN (SELECT 0 AS cat UNION ALL SELECT 1 UNION ALL SELECT 3 UNION ALL SELECT 5 UNION ALL SELECT 6) c
WHERE v.n <= 4;

-- Document types: every combination of the flags the document state reads.
INSERT INTO DocParam (Code, Descr, UpdCost, StockAction, UpdPrice, UpdOrder, UpdOrdQ, UpdQuant)
SELECT n, CONCAT('Type ', n), (n >> 0) & 1, (n >> 1) & 1, (n >> 2) & 1, (n >> 3) & 1, (n >> 4) & 1, (n >> 5) & 1
FROM qor_numbers WHERE n <= 64;

INSERT INTO Client (AA, Code, Name, AFM, City, TaxCat)
SELECT n, CONCAT('C', n), CONCAT('Client ', n), LPAD(n, 9, '0'), 'Athens',
       CASE WHEN n % 10 < 4 THEN 0 WHEN n % 10 < 7 THEN 1 WHEN n % 10 = 7 THEN 5 WHEN n % 10 = 8 THEN 6 ELSE 3 END
FROM qor_numbers WHERE n <= GREATEST(1000, @docs / 100);

INSERT INTO Supplier (AA, Code, Name, AFM, City, TaxCat)
SELECT n, CONCAT('S', n), CONCAT('Supplier ', n), LPAD(n, 9, '0'), 'Patras',
       CASE WHEN n % 10 < 4 THEN 0 WHEN n % 10 < 7 THEN 1 WHEN n % 10 = 7 THEN 5 WHEN n % 10 = 8 THEN 6 ELSE 3 END
FROM qor_numbers WHERE n <= GREATEST(1000, @docs / 100);

-- Posting-model accounts: 100 models x 3 account types per category in use.
INSERT INTO APMdlAcs (PostModelID, AccTypeAA, AccModelID, TaxCategory, AccountCode)
SELECT 1 + (m.n - 1) DIV 3, 1 + (m.n - 1) % 3, 1, c.cat, CONCAT('70.00.', LPAD(m.n, 2, '0'), '.', c.cat)
FROM qor_numbers m
CROSS JOIN (SELECT 0 AS cat UNION ALL SELECT 1 UNION ALL SELECT 3 UNION ALL SELECT 5 UNION ALL SELECT 6) c
WHERE m.n <= 300;

-- Items: item 100k+1 heads the group of the 99 items after it; four in five
-- items are of VAT category 1, the others of 2.
INSERT INTO material (aa, code, name, vatctgr, grguideaa, GrGuide)
SELECT n, CONCAT('ΕΙΔ-', n), CONCAT('Είδος ', n), CASE WHEN n % 5 = 0 THEN 2 ELSE 1 END,
       CASE WHEN n % 100 = 1 THEN NULL ELSE n - (n - 1) % 100 END, (n % 100 = 1)
FROM qor_numbers WHERE n <= @items;

