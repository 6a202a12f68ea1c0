// The interop peer: Mono's BinaryFormatter writing and reading the sketch store's two graphs.
// Compiled by the build with `mcs -out:Assembly-CSharp.exe`, so its assembly display name is the
// one our writer puts in the library record ("Assembly-CSharp, Version=0.0.0.0, Culture=neutral,
// PublicKeyToken=null") and the bytes can be compared one for one.
//
//   mono Assembly-CSharp.exe write <folder> <png file>   writes the sample files into <folder>
//   mono Assembly-CSharp.exe versions <folder> <png file> writes Sketch_Info as other builds'
//                                                        classes would (more fields, another order)
//   mono Assembly-CSharp.exe read <folder>               prints one line per *.df file in <folder>
//
// Files whose name contains "otherlib" carry another library name; they are written and read
// through a binder.
using System;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class Sketch_Info {
    public byte[] txbyte;
}

// Sketch_Info as a newer build might declare it: more fields of primitive and string types, and
// txbyte among them.
[Serializable]
public class NewerSketch {
    public int nVersion = 3;
    public string strTitle = "house";
    public byte[] txbyte;
    public bool bFinished = true;
    public double fZoom = 1.5;
    public char cMark = '\u00e9';
    public decimal dPrice = 1.25m;
    public string strAgain;  // the same string once more: written as a reference
    public string strNone;   // null
    public long nStamp = -5;
    public DateTime dtSaved = new DateTime(2024, 3, 5, 7, 8, 9);
    public TimeSpan tsSpent = TimeSpan.FromMinutes(12);
    public sbyte nS8 = -1; public short nS16 = -2; public ushort nU16 = 3; public uint nU32 = 4;
    public ulong nU64 = 5; public float fAlpha = 0.5f; public byte nByte = 6;
}
// An older one: txbyte last.
[Serializable]
public class OlderSketch {
    public string strName = "cat";
    public int nColours = 12;
    public byte[] txbyte;
}
// One with a member of a kind the store does not step over (an object).
[Serializable]
public class TaggedSketch {
    public byte[] txbyte;
    public object oTag = 5;
}

// Writes the classes above under the name Sketch_Info.
sealed class VersionBinder : SerializationBinder {
    public override void BindToName(Type type, out string assemblyName, out string typeName) {
        assemblyName = null;
        typeName = type == typeof(NewerSketch) || type == typeof(OlderSketch) || type == typeof(TaggedSketch)
            ? "Sketch_Info" : null;
    }
    public override Type BindToType(string assemblyName, string typeName) { return null; }
}

sealed class OtherLibraryBinder : SerializationBinder {
    public const string Name = "Colorbook.Paint, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";
    public override void BindToName(Type type, out string assemblyName, out string typeName) {
        assemblyName = type == typeof(Sketch_Info) ? Name : null;
        typeName = null;
    }
    public override Type BindToType(string assemblyName, string typeName) {
        return typeName == "Sketch_Info" ? typeof(Sketch_Info) : null;
    }
}

static class NrbfPeer {
    static BinaryFormatter Formatter(string file) {
        var f = new BinaryFormatter();
        if (Path.GetFileName(file).Contains("otherlib")) f.Binder = new OtherLibraryBinder();
        return f;
    }

    static void Write(string file, object graph) {
        using (var s = File.Create(file)) Formatter(file).Serialize(s, graph);
    }

    static string Fnv(byte[] bytes) {
        ulong h = 14695981039346656037UL;
        foreach (byte b in bytes) { h ^= b; h *= 1099511628211UL; }
        return h.ToString("x16");
    }

    static string Describe(object o) {
        if (o is Sketch_Info) {
            var s = (Sketch_Info)o;
            return s.txbyte == null ? "Sketch_Info null" : "Sketch_Info " + s.txbyte.Length + " " + Fnv(s.txbyte);
        }
        if (o is bool[]) {
            var a = (bool[])o;
            var sb = new StringBuilder();
            foreach (bool b in a) sb.Append(b ? '1' : '0');
            return "Boolean[] " + a.Length + " " + sb;
        }
        return "other " + (o == null ? "null" : o.GetType().FullName);
    }

    static int Main(string[] args) {
        if (args.Length >= 3 && args[0] == "write") {
            string dir = args[1];
            byte[] png = File.ReadAllBytes(args[2]);
            Write(Path.Combine(dir, "sketch_png.df"), new Sketch_Info { txbyte = png });
            Write(Path.Combine(dir, "sketch_null.df"), new Sketch_Info());
            Write(Path.Combine(dir, "sketch_empty.df"), new Sketch_Info { txbyte = new byte[0] });
            Write(Path.Combine(dir, "sketch_otherlib.df"), new Sketch_Info { txbyte = png });
            var locks = new bool[100];
            for (int i = 3; i < 100; i++) locks[i] = true;
            locks[4] = false; locks[7] = false; locks[42] = false;
            Write(Path.Combine(dir, "lock_100.df"), locks);
            var twelve = new bool[12];
            for (int i = 0; i < 12; i += 2) twelve[i] = true;
            Write(Path.Combine(dir, "lock_12.df"), twelve);
            Write(Path.Combine(dir, "lock_0.df"), new bool[0]);
            return 0;
        }
        if (args.Length >= 3 && args[0] == "versions") {
            string dir = args[1];
            byte[] png = File.ReadAllBytes(args[2]);
            var f = new BinaryFormatter { Binder = new VersionBinder() };
            var newer = new NewerSketch { txbyte = png };
            newer.strAgain = newer.strTitle;
            using (var s = File.Create(Path.Combine(dir, "newer.df"))) f.Serialize(s, newer);
            using (var s = File.Create(Path.Combine(dir, "older.df"))) f.Serialize(s, new OlderSketch { txbyte = png });
            using (var s = File.Create(Path.Combine(dir, "tagged.df"))) f.Serialize(s, new TaggedSketch { txbyte = png });
            return 0;
        }
        if (args.Length >= 2 && args[0] == "read") {
            var files = Directory.GetFiles(args[1], "*.df");
            Array.Sort(files, StringComparer.Ordinal);
            foreach (var file in files) {
                string line;
                try {
                    using (var s = File.OpenRead(file)) line = Describe(Formatter(file).Deserialize(s));
                } catch (Exception e) {
                    line = "ERROR " + e.GetType().Name + ": " + e.Message.Replace('\n', ' ');
                }
                Console.WriteLine(Path.GetFileName(file) + " " + line);
            }
            return 0;
        }
        Console.Error.WriteLine("usage: write <folder> <png> | read <folder>");
        return 2;
    }
}
