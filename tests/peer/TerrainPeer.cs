// An independent reader and writer of the game's terrain files: .NET's own binary formatter
// over gzip, with the two record classes declared here as the game's file describes them.
//
//   TerrainPeer.exe dump FILE      prints the file's values (floats as their bit patterns)
//   TerrainPeer.exe write FILE     writes the sample record (Sample below) as a terrain file
//   TerrainPeer.exe foreign FILE   writes a terrain file whose graph holds classes the game
//                                  must refuse (a hashtable as the root, with a delegate inside)
//
// The game records its classes under its own library name; the binder maps the two class
// names (and the generic list of the second) to the classes here whatever library they name.
using System;
using System.Collections.Generic;
using System.IO;
using System.IO.Compression;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Groundwright
{
    [Serializable]
    public class TerrainFileData
    {
        public List<TerrainSaveData> terrains = new List<TerrainSaveData>();
    }

    [Serializable]
    public class Intruder
    {
        public string command = "rm -rf /";
        public Func<string, string> call = string.Copy;
    }

    [Serializable]
    public class TerrainSaveData
    {
        public float posX;
        public float posZ;
        public int mapSizeX;
        public int mapSizeY;
        public int mapSizeZ;
        public float[,,] splatMap;
        public float[,] heightMap;
        public int[,] detailMap;
    }
}

namespace TerrainPeerTool
{
    using Groundwright;

    sealed class AnyLibraryBinder : SerializationBinder
    {
        public override Type BindToType(string assemblyName, string typeName)
        {
            if (typeName == "Groundwright.TerrainFileData") return typeof(TerrainFileData);
            if (typeName == "Groundwright.TerrainSaveData") return typeof(TerrainSaveData);
            if (typeName.StartsWith("System.Collections.Generic.List`1[[Groundwright.TerrainSaveData,"))
                return typeof(List<TerrainSaveData>);
            throw new SerializationException("unexpected class " + typeName + " of " + assemblyName);
        }
    }

    static class Program
    {
        static string Bits(float f)
        {
            return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
        }

        // The same formulas are in the game's peer test.
        public static TerrainFileData Sample()
        {
            var file = new TerrainFileData();
            for (int t = 0; t < 2; ++t)
            {
                int res = t == 0 ? 33 : 17, a = t == 0 ? 16 : 8, layers = 3;
                var d = new TerrainSaveData();
                d.posX = 128.5f * t - 0.25f;
                d.posZ = -64.75f;
                d.mapSizeX = t == 0 ? 512 : 128;
                d.mapSizeY = t == 0 ? 60 : 30;
                d.mapSizeZ = t == 0 ? 512 : 256;
                d.heightMap = new float[res, res];
                for (int i = 0; i < res; ++i)
                    for (int j = 0; j < res; ++j)
                        d.heightMap[i, j] = ((i * 37 + j * 11 + t * 5) % 129) / 128f;
                d.heightMap[0, 0] = 5.877472e-39f;  // below the smallest normal float
                d.heightMap[0, 1] = float.Epsilon;
                d.heightMap[0, 2] = -0.0f;
                d.splatMap = new float[a, a, layers];
                for (int i = 0; i < a; ++i)
                    for (int j = 0; j < a; ++j)
                        for (int k = 0; k < layers; ++k)
                            d.splatMap[i, j, k] = ((i * 7 + j * 3 + k * 13 + t) % 17) / 16f;
                if (t == 0)
                {
                    d.detailMap = new int[a, a];
                    for (int i = 0; i < a; ++i)
                        for (int j = 0; j < a; ++j)
                            d.detailMap[i, j] = (i * j + t) % 7;
                }
                file.terrains.Add(d);
            }
            return file;
        }

        static string Dump(TerrainFileData file)
        {
            var sb = new StringBuilder();
            sb.Append("terrains ").Append(file.terrains.Count).Append(" capacity ").Append(file.terrains.Capacity).Append('\n');
            foreach (TerrainSaveData d in file.terrains)
            {
                sb.Append("pos ").Append(Bits(d.posX)).Append(' ').Append(Bits(d.posZ)).Append('\n');
                sb.Append("size ").Append(d.mapSizeX).Append(' ').Append(d.mapSizeY).Append(' ').Append(d.mapSizeZ).Append('\n');
                sb.Append("heightMap ").Append(d.heightMap.GetLength(0)).Append(' ').Append(d.heightMap.GetLength(1));
                foreach (float f in d.heightMap) sb.Append(' ').Append(Bits(f));  // row-major
                sb.Append('\n');
                sb.Append("splatMap ").Append(d.splatMap.GetLength(0)).Append(' ').Append(d.splatMap.GetLength(1))
                  .Append(' ').Append(d.splatMap.GetLength(2));
                foreach (float f in d.splatMap) sb.Append(' ').Append(Bits(f));
                sb.Append('\n');
                if (d.detailMap == null)
                {
                    sb.Append("detailMap null\n");
                }
                else
                {
                    sb.Append("detailMap ").Append(d.detailMap.GetLength(0)).Append(' ').Append(d.detailMap.GetLength(1));
                    foreach (int v in d.detailMap) sb.Append(' ').Append(v);
                    sb.Append('\n');
                }
            }
            return sb.ToString();
        }

        static int Main(string[] args)
        {
            if (args.Length != 2 || (args[0] != "dump" && args[0] != "write" && args[0] != "foreign"))
            {
                Console.Error.WriteLine("usage: TerrainPeer.exe dump|write|foreign FILE");
                return 2;
            }
            try
            {
                var formatter = new BinaryFormatter();
                if (args[0] == "dump")
                {
                    formatter.Binder = new AnyLibraryBinder();
                    using (var file = File.OpenRead(args[1]))
                    using (var gz = new GZipStream(file, CompressionMode.Decompress))
                    {
                        object root = formatter.Deserialize(gz);
                        var data = root as TerrainFileData;
                        if (data == null) throw new SerializationException("the root is a " + root.GetType());
                        Console.Out.Write(Dump(data));
                    }
                }
                else
                {
                    object graph = Sample();
                    if (args[0] == "foreign")
                    {
                        var root = new System.Collections.Hashtable();
                        root["terrains"] = new Intruder();
                        graph = root;
                    }
                    using (var file = File.Create(args[1]))
                    using (var gz = new GZipStream(file, CompressionMode.Compress))
                        formatter.Serialize(gz, graph);
                }
                return 0;
            }
            catch (Exception e)
            {
                Console.Error.WriteLine(args[1] + ": " + e.GetType().Name + ": " + e.Message);
                return 1;
            }
        }
    }
}
