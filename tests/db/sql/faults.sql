-- Fault injection for the database tier: a statement fails when a row it
-- touches matches a row of qor_fault. A row names the table, the event
-- ('U' update, 'I' insert, 'D' delete), the category the row leaves (updates
-- only), the category the row has after the statement (for a delete, the
-- category of the row removed), and for the rate updates the VAT
-- category. Each statement of the engine moves rows between a distinct pair
-- of categories, so one qor_fault row targets exactly one statement. For the
-- item update the VAT categories of material stand in the category columns,
-- and row_key picks the one item whose update fails, so that the statement
-- has already changed other rows when it fails.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';

CREATE TABLE qor_fault (
  tbl      varchar(30) NOT NULL,
  ev       char(1)     NOT NULL,
  old_cat  smallint    NULL,
  new_cat  smallint    NOT NULL,
  vat_ctgr smallint    NULL,
  row_key  int         NULL
) ENGINE=InnoDB;

DELIMITER //
CREATE TRIGGER InvVat_fault_update BEFORE UPDATE ON InvVat FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'InvVat' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = OLD.VATCtgr)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of InvVat';
  END IF;
END//
CREATE TRIGGER InvVat_fault_insert BEFORE INSERT ON InvVat FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'InvVat' AND f.ev = 'I' AND f.new_cat = NEW.TaxCat
             AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NEW.VATCtgr)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: insert into InvVat';
  END IF;
END//
CREATE TRIGGER InvVat_fault_delete BEFORE DELETE ON InvVat FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'InvVat' AND f.ev = 'D' AND f.new_cat = OLD.TaxCat
             AND (f.vat_ctgr IS NULL OR f.vat_ctgr = OLD.VATCtgr)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: delete from InvVat';
  END IF;
END//
CREATE TRIGGER Client_fault_update BEFORE UPDATE ON Client FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'Client' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of Client';
  END IF;
END//
CREATE TRIGGER Supplier_fault_update BEFORE UPDATE ON Supplier FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'Supplier' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of Supplier';
  END IF;
END//
CREATE TRIGGER HistDocHdSal_fault_update BEFORE UPDATE ON HistDocHdSal FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'HistDocHdSal' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of HistDocHdSal';
  END IF;
END//
CREATE TRIGGER InvPrC_fault_update BEFORE UPDATE ON InvPrC FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'InvPrC' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of InvPrC';
  END IF;
END//
CREATE TRIGGER DocHdSal_fault_update BEFORE UPDATE ON DocHdSal FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'DocHdSal' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of DocHdSal';
  END IF;
END//
CREATE TRIGGER APMdlAcs_fault_update BEFORE UPDATE ON APMdlAcs FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'APMdlAcs' AND f.ev = 'U' AND f.old_cat = OLD.TaxCategory
             AND f.new_cat = NEW.TaxCategory AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of APMdlAcs';
  END IF;
END//
CREATE TRIGGER APMdlAcs_fault_insert BEFORE INSERT ON APMdlAcs FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'APMdlAcs' AND f.ev = 'I' AND f.new_cat = NEW.TaxCategory
             AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: insert into APMdlAcs';
  END IF;
END//
CREATE TRIGGER APMdlAcs_fault_delete BEFORE DELETE ON APMdlAcs FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'APMdlAcs' AND f.ev = 'D' AND f.new_cat = OLD.TaxCategory) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: delete from APMdlAcs';
  END IF;
END//
CREATE TRIGGER DocHdPur_fault_update BEFORE UPDATE ON DocHdPur FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'DocHdPur' AND f.ev = 'U' AND f.old_cat = OLD.TaxCat
             AND f.new_cat = NEW.TaxCat AND (f.vat_ctgr IS NULL OR f.vat_ctgr = NULL)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of DocHdPur';
  END IF;
END//
CREATE TRIGGER material_fault_update BEFORE UPDATE ON material FOR EACH ROW
BEGIN
  IF EXISTS (SELECT 1 FROM qor_fault f WHERE f.tbl = 'material' AND f.ev = 'U' AND f.old_cat = OLD.vatctgr
             AND f.new_cat = NEW.vatctgr AND (f.row_key IS NULL OR f.row_key = OLD.aa)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected fault: update of material';
  END IF;
END//
DELIMITER ;
