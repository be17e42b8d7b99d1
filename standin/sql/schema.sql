-- The host tables the add-in reads and writes, with the types an ERP of its
-- kind gives them. Loaded into an empty database by the mariadb client.
-- The tables are created in MariaDB's own mode; the add-in's statements run
-- later in the server's Oracle mode.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';

-- Interest rates: the entity the unit of work opens its empty set on.
CREATE TABLE IntRate (
  AA       int          NOT NULL PRIMARY KEY,
  FromDate date         NOT NULL,
  Rate     decimal(7,4) NOT NULL,
  Descr    varchar(100) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- VAT rates: one row per tax category and VAT category.
CREATE TABLE InvVat (
  AA      int          NOT NULL AUTO_INCREMENT PRIMARY KEY,
  VATCtgr smallint     NOT NULL,
  VATVal  decimal(5,2) NOT NULL,
  TaxCat  smallint     NOT NULL,
  UNIQUE KEY InvVat_TaxCat_VATCtgr (TaxCat, VATCtgr)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Client (
  AA     int          NOT NULL PRIMARY KEY,
  Code   varchar(20)  NOT NULL,
  Name   varchar(120) NOT NULL,
  AFM    char(9)      NULL,
  City   varchar(60)  NULL,
  TaxCat smallint     NOT NULL DEFAULT 0,
  KEY Client_TaxCat (TaxCat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE Supplier (
  AA     int          NOT NULL PRIMARY KEY,
  Code   varchar(20)  NOT NULL,
  Name   varchar(120) NOT NULL,
  AFM    char(9)      NULL,
  City   varchar(60)  NULL,
  TaxCat smallint     NOT NULL DEFAULT 0,
  KEY Supplier_TaxCat (TaxCat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Document types: what a sales document of the type updates.
CREATE TABLE DocParam (
  Code        int          NOT NULL PRIMARY KEY,
  Descr       varchar(100) NOT NULL,
  UpdCost     smallint     NOT NULL DEFAULT 0,
  StockAction smallint     NOT NULL DEFAULT 0,
  UpdPrice    smallint     NOT NULL DEFAULT 0,
  UpdOrder    smallint     NOT NULL DEFAULT 0,
  UpdOrdQ     smallint     NOT NULL DEFAULT 0,
  UpdQuant    smallint     NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sales document headers.
CREATE TABLE DocHdSal (
  AA         int           NOT NULL PRIMARY KEY,
  DocNum     varchar(20)   NOT NULL,
  DocDate    date          NOT NULL,
  ClientAA   int           NOT NULL,
  ParamsCode int           NOT NULL,
  Type1      smallint      NOT NULL DEFAULT 0,
  FlagTrans  smallint      NOT NULL DEFAULT 0,
  CancelAct  smallint      NOT NULL DEFAULT 0,
  TaxCat     smallint      NOT NULL DEFAULT 0,
  NetValue   decimal(14,2) NOT NULL DEFAULT 0,
  VatValue   decimal(14,2) NOT NULL DEFAULT 0,
  KEY DocHdSal_TaxCat (TaxCat),
  CONSTRAINT DocHdSal_Params FOREIGN KEY (ParamsCode) REFERENCES DocParam (Code),
  CONSTRAINT DocHdSal_Client FOREIGN KEY (ClientAA) REFERENCES Client (AA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- History of the sales document headers.
CREATE TABLE HistDocHdSal (
  AA         int          NOT NULL PRIMARY KEY,
  DocumentAA int          NOT NULL,
  ChangeDate date         NOT NULL,
  TaxCat     smallint     NOT NULL DEFAULT 0,
  Descr      varchar(120) NULL,
  KEY HistDocHdSal_Document (DocumentAA),
  CONSTRAINT HistDocHdSal_Document FOREIGN KEY (DocumentAA) REFERENCES DocHdSal (AA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Invoice preparation per customer.
CREATE TABLE InvPrC (
  AA       int           NOT NULL PRIMARY KEY,
  ClientAA int           NOT NULL,
  PrepDate date          NOT NULL,
  TaxCat   smallint      NOT NULL DEFAULT 0,
  Amount   decimal(14,2) NOT NULL DEFAULT 0,
  CONSTRAINT InvPrC_Client FOREIGN KEY (ClientAA) REFERENCES Client (AA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Posting-model accounts per tax category.
CREATE TABLE APMdlAcs (
  AA          int         NOT NULL AUTO_INCREMENT PRIMARY KEY,
  PostModelID int         NOT NULL,
  AccTypeAA   int         NOT NULL,
  AccModelID  int         NOT NULL,
  TaxCategory smallint    NOT NULL,
  AccountCode varchar(30) NOT NULL,
  UNIQUE KEY APMdlAcs_Model (PostModelID, AccTypeAA, AccModelID, TaxCategory)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Purchase document headers.
CREATE TABLE DocHdPur (
  AA         int           NOT NULL PRIMARY KEY,
  DocNum     varchar(20)   NOT NULL,
  DocDate    date          NOT NULL,
  SupplierAA int           NOT NULL,
  TaxCat     smallint      NOT NULL DEFAULT 0,
  NetValue   decimal(14,2) NOT NULL DEFAULT 0,
  VatValue   decimal(14,2) NOT NULL DEFAULT 0,
  CONSTRAINT DocHdPur_Supplier FOREIGN KEY (SupplierAA) REFERENCES Supplier (AA)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Items and item groups: a group head has GrGuide = 1, its members name it in grguideaa.
CREATE TABLE material (
  aa        int          NOT NULL PRIMARY KEY,
  code      varchar(30)  NOT NULL,
  name      varchar(150) NOT NULL,
  vatctgr   smallint     NULL,
  grguideaa int          NULL,
  GrGuide   smallint     NOT NULL DEFAULT 0,
  KEY material_group (grguideaa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
